#pragma once
// The text of `vnproject --modules`: every module type the registry holds,
// with what a description needs to use it.

#include <string>

class ModuleRegistry;

namespace vnproject {

// One block per type in ID order: ID, name, group, then each pin (direction,
// data type, default, choices or range, how it behaves) and each patch
// parameter.
std::string ListModuleTypes(const ModuleRegistry& registry);

}  // namespace vnproject
