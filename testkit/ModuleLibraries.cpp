/*
 * Finds the built module libraries in one folder of the build tree and registers them with the
 * module registry.
 */
#include "testkit/ModuleLibraries.h"

#include <algorithm>
#include <string>

#include "platform/text/CString.h"
#include "registry/ModuleRegistry.h"

namespace vn::testkit {

namespace {

const std::filesystem::path& Folder()
{
    static const std::filesystem::path folder = std::filesystem::path(VN_BINARY_DIR) / "module_libraries";
    return folder;
}

}  // namespace

std::filesystem::path BuiltModuleLibrary(std::string_view file_name)
{
    return Folder() / file_name;
}

std::vector<std::filesystem::path> BuiltModuleLibraries()
{
    std::vector<std::filesystem::path> found;
    // With an error code a missing folder gives an empty list instead of an exception.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(Folder(), error)) {
        const std::string extension = entry.path().extension().string();
        if (entry.is_regular_file() && (extension == ".vnm" || extension == ".vnp")) found.push_back(entry.path());
    }
    // Directory order is unspecified; sorting makes the registration order repeatable.
    std::sort(found.begin(), found.end());
    return found;
}

void RegisterBuiltModuleLibraries()
{
    static bool done = false;
    if (done) return;
    // The flag is set even when no library is found, so libraries built later in the same process
    // are not picked up.
    done = true;
    for (const std::filesystem::path& path : BuiltModuleLibraries())
        ModuleRegistry::Instance().RegisterModuleFile(CString(), CString::FromUtf8(path.filename().string()),
                                                      CString::FromUtf8(path.generic_string()));
}

}  // namespace vn::testkit
