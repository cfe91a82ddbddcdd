#pragma once
// The second-generation fixture libraries of tests/plugins/mp: where the
// build puts them, their description, their registration, and the log of
// what the fixture saw.
#include <dlfcn.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/text/CString.h"
#include "registry/ModuleDescriptionFile.h"
#include "registry/ModuleRegistry.h"
#include "registry/Module_Info3.h"
#include "shell/Startup.h"

namespace mp_fixture {

inline std::filesystem::path LibraryPath(const std::string& file)
{
    return std::filesystem::path(VN_BINARY_DIR) / "tests" / "plugins" / file;
}

inline std::filesystem::path DescriptionPath()
{
    return std::filesystem::path(VN_SOURCE_DIR) / "tests" / "plugins" / "mp" / "mp_fixture.xml";
}

inline std::string DescriptionText()
{
    std::ifstream in(DescriptionPath(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The description's types with library as their file name.
inline std::vector<std::unique_ptr<Module_Info3>> ReadTypes(const std::string& library)
{
    return ReadModuleDescriptions(CString::FromUtf8(library), DescriptionText()).types;
}

// One type of the description, for a library of tests/plugins (unregistered).
inline std::unique_ptr<Module_Info3> ReadType(const std::string& library_file, std::u16string_view id)
{
    for (auto& type : ReadTypes(LibraryPath(library_file).string()))
        if (type->GetId() == id) return std::move(type);
    return nullptr;
}

// The working fixture's types, registered once.
inline Module_Info3* RegisteredType(std::u16string_view id)
{
    StartUpGlobals();
    if (!LookupModuleInfo(CString(std::u16string(id)))) {
        for (auto& type : ReadTypes(LibraryPath("vn_mp_fixture.vnm").string()))
            ModuleRegistry::Instance().RegisterModule(std::move(type));
    }
    return dynamic_cast<Module_Info3*>(LookupModuleInfo(CString(std::u16string(id))));
}

// What a fixture library logged: lines "N text" of instance N.
class Log {
public:
    explicit Log(const std::string& file = "vn_mp_fixture.vnm")
    {
        handle_ = ::dlopen(LibraryPath(file).c_str(), RTLD_NOW);
        if (!handle_) return;
        log_ = reinterpret_cast<const char* (*)()>(::dlsym(handle_, "fixture_log"));
        clear_ = reinterpret_cast<void (*)()>(::dlsym(handle_, "fixture_clear"));
    }
    ~Log()
    {
        if (handle_) ::dlclose(handle_);
    }
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;
    bool Ready() const { return log_ && clear_; }
    void Clear() { clear_(); }
    // Lines of one instance (without its number), or every line for 0.
    std::vector<std::string> Lines(int instance = 0) const
    {
        std::vector<std::string> lines;
        std::istringstream in(log_());
        const std::string prefix = std::to_string(instance) + " ";
        for (std::string line; std::getline(in, line);) {
            if (instance > 0) {
                if (line.rfind(prefix, 0) != 0) continue;
                line = line.substr(prefix.size());
            }
            lines.push_back(line);
        }
        return lines;
    }
    bool Has(const std::string& line, int instance = 0) const
    {
        const auto lines = Lines(instance);
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    // Lines of that instance that start with the text.
    std::vector<std::string> Starting(const std::string& text, int instance) const
    {
        std::vector<std::string> found;
        for (const std::string& line : Lines(instance))
            if (line.rfind(text, 0) == 0) found.push_back(line);
        return found;
    }
    // The instance number of the last "made" line.
    int LastMade() const
    {
        int last = 0;
        for (const std::string& line : Lines())
            if (line.find(" made") != std::string::npos) last = std::stoi(line);
        return last;
    }

private:
    void* handle_ = nullptr;
    const char* (*log_)() = nullptr;
    void (*clear_)() = nullptr;
};

}  // namespace mp_fixture
