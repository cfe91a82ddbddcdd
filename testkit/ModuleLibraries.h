#pragma once
// The module libraries this build makes (module_plugins/, written to the
// build tree's module_libraries folder), registered through the real
// registry as the plug-in registers the libraries a project carries. The
// SDK's test fixtures are not among them.
#include <filesystem>
#include <string_view>
#include <vector>

namespace vn::testkit {

// The library file of that name in the build tree.
std::filesystem::path BuiltModuleLibrary(std::string_view file_name);
// Every library of the folder, sorted by name.
std::vector<std::filesystem::path> BuiltModuleLibraries();
// Registers each of them once per process (GUI thread, after the start-up).
void RegisterBuiltModuleLibraries();

}  // namespace vn::testkit
