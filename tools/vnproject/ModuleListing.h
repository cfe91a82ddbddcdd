#pragma once
// The text of `vnproject --modules`: module types with what a description
// needs to use them.

#include <filesystem>
#include <string>
#include <vector>

class ModuleRegistry;
class Module_Info;

namespace vnproject {

// One block per type, in the given order: its ID (what a description's
// "type" names), its name, group and about text where it has them, the
// module library it comes from, then each pin (direction, data type,
// default, choices or range, how it behaves) and each patch parameter.
std::string ListModuleTypes(const std::vector<const Module_Info*>& types);

// The types the registry holds from the module library `file`, in ID order.
std::vector<const Module_Info*> LibraryTypes(const ModuleRegistry& registry, const std::filesystem::path& file);

}  // namespace vnproject
