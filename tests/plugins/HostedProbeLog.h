#pragma once
// Test side of the hosted probe plug-ins: where the build puts them and the
// log each one keeps, read through its extra exports. The library is opened
// once more (the loaded copy when the host holds it) for as long as the
// reader lives, so its log outlives an unload by the host.
#include <dlfcn.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/text/CString.h"
#include "tests/plugins/HostedProbe.h"

namespace hosted_probe {

inline std::filesystem::path Path(const std::string& file)
{
    return std::filesystem::path(VN_BINARY_DIR) / "tests" / "plugins" / file;
}

inline CString PathText(const std::string& file)
{
    return CString::FromUtf8(Path(file).generic_string());
}

class LogReader {
public:
    explicit LogReader(const std::string& file) : handle_(dlopen(Path(file).c_str(), RTLD_NOW | RTLD_LOCAL)) {}
    ~LogReader()
    {
        if (handle_) dlclose(handle_);
    }
    LogReader(const LogReader&) = delete;
    LogReader& operator=(const LogReader&) = delete;

    bool IsOpen() const { return handle_ != nullptr; }
    std::vector<Call> Calls() const { return Read<Call>("vn_probe_calls"); }
    std::vector<Event> Events() const { return Read<Event>("vn_probe_events"); }
    std::vector<int32_t> HostCalls() const { return Read<int32_t>("vn_probe_host_calls"); }
    // The dispatcher opcodes alone, in order.
    std::vector<int32_t> Opcodes() const
    {
        std::vector<int32_t> out;
        for (const Call& c : Calls()) out.push_back(c.opcode);
        return out;
    }
    void Clear() const
    {
        if (auto f = reinterpret_cast<ClearFn>(dlsym(handle_, "vn_probe_clear"))) f();
    }
    int32_t Instances() const
    {
        auto f = reinterpret_cast<InstancesFn>(dlsym(handle_, "vn_probe_instances"));
        return f ? f() : -1;
    }
    intptr_t VersionAnswer() const
    {
        auto f = reinterpret_cast<VersionAnswerFn>(dlsym(handle_, "vn_probe_version_answer"));
        return f ? f() : -1;
    }

private:
    template <class T>
    std::vector<T> Read(const char* name) const
    {
        using Fn = int32_t (*)(T*, int32_t);
        auto f = reinterpret_cast<Fn>(dlsym(handle_, name));
        if (!f) return {};
        std::vector<T> out(static_cast<size_t>(f(nullptr, 0)));
        const int32_t capacity = static_cast<int32_t>(out.size());
        out.resize(static_cast<size_t>(std::min(f(out.data(), capacity), capacity)));
        return out;
    }

    void* handle_;
};

}  // namespace hosted_probe
