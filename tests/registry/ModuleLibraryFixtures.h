#pragma once
// The SDK fixture libraries of tests/plugins: where the build puts them, and
// their registration through the real registry.
#include <filesystem>
#include <string>

#include "platform/text/CString.h"
#include "registry/ModuleRegistry.h"

namespace sdk_fixture {

inline std::filesystem::path LibraryPath(const std::string& file)
{
    return std::filesystem::path(VN_BINARY_DIR) / "tests" / "plugins" / file;
}

inline CString PathText(const std::filesystem::path& path)
{
    return CString::FromUtf8(path.generic_string());
}

// Registers one library file as a project's embedded file is registered.
inline void Register(const std::filesystem::path& path, const CString& group = CString())
{
    ModuleRegistry::Instance().RegisterModuleFile(group, CString::FromUtf8(path.filename().string()), PathText(path));
}

}  // namespace sdk_fixture
