/*
 * Owns one dlopen handle per object, and finds the file behind an address in this process. Open
 * and Symbol clear the stored error before they work and fill it on failure. The address lookup
 * asks the loader first and turns to the kernel's map when the loader gives no absolute name.
 */
#include "platform/win/DynamicLibrary.h"

#include <dlfcn.h>
#include <cstdint>
#include <cstdio>
#include <system_error>
#include <utility>

namespace vn::win {
namespace fs = std::filesystem;

namespace {

std::string TakeLoaderError(const char* fallback)
{
    // dlerror clears its message as it returns it, so it is called once and the text copied. The
    // fallback serves when no message is pending, as for a symbol whose address really is null.
    const char* text = ::dlerror();
    return text ? std::string(text) : std::string(fallback);
}

// The file mapped at `address`, from /proc/self/maps.
fs::path MappedFileContaining(const void* address)
{
    std::FILE* maps = std::fopen("/proc/self/maps", "re");
    if (!maps) return {};
    const auto target = reinterpret_cast<std::uintptr_t>(address);
    fs::path found;
    char line[4096 + 256];
    while (std::fgets(line, sizeof line, maps)) {
        unsigned long low = 0, high = 0;
        int pathStart = 0;
        // The %n stores where the path begins and does not count as a conversion, so two is the
        // full result; pathStart stays 0 when matching stopped earlier.
        if (std::sscanf(line, "%lx-%lx %*s %*s %*s %*s %n", &low, &high, &pathStart) < 2) continue;
        if (target < low || target >= high || pathStart <= 0) continue;
        std::string path(line + pathStart);
        while (!path.empty() && (path.back() == '\n' || path.back() == ' ')) path.pop_back();
        // Entries such as [heap] or [stack] name no file and leave the result empty.
        if (!path.empty() && path.front() == '/') found = path;
        break;
    }
    std::fclose(maps);
    return found;
}

}  // namespace

DynamicLibrary::~DynamicLibrary()
{
    Close();
}

DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), error_(std::move(other.error_))
{}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept
{
    // Without this test a self-move would close the library and lose its handle.
    if (this != &other) {
        Close();
        handle_ = std::exchange(other.handle_, nullptr);
        error_ = std::move(other.error_);
    }
    return *this;
}

bool DynamicLibrary::Open(const fs::path& file)
{
    Close();
    error_.clear();
    if (file.empty()) {
        error_ = "no library file given";
        return false;
    }
    ::dlerror();
    handle_ = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        error_ = TakeLoaderError("cannot open library");
        return false;
    }
    return true;
}

void DynamicLibrary::Close() noexcept
{
    if (handle_) {
        ::dlclose(handle_);
        handle_ = nullptr;
    }
}

void* DynamicLibrary::Symbol(const char* name)
{
    error_.clear();
    if (!handle_) {
        error_ = "no library open";
        return nullptr;
    }
    ::dlerror();
    void* address = ::dlsym(handle_, name);
    if (!address) error_ = TakeLoaderError("symbol not found");
    return address;
}

fs::path LoadedFileContaining(const void* address)
{
    Dl_info info{};
    if (::dladdr(address, &info) == 0) return {};
    fs::path file = info.dli_fname ? fs::path(info.dli_fname) : fs::path();
    if (file.is_absolute()) return file.lexically_normal();
    // The loader reports the main program by the name it was started with
    // (relative, or a bare name found on PATH); the kernel's map of this
    // process names the file that really holds the address.
    return MappedFileContaining(address);
}

fs::path OwnLibraryPath()
{
    // A static object lies inside the image this code is linked into, so its address identifies
    // that file.
    static const int anchor = 0;
    return LoadedFileContaining(&anchor);
}

}  // namespace vn::win
