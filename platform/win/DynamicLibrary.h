#pragma once
// Dynamic libraries (module libraries, hosted plug-ins): opened with
// RTLD_NOW | RTLD_LOCAL, so that missing symbols fail at open and one
// library's symbols never satisfy another's. Owner thread only.

#include <filesystem>
#include <string>

namespace vn::win {

class DynamicLibrary {
public:
    DynamicLibrary() = default;
    ~DynamicLibrary();
    DynamicLibrary(DynamicLibrary&& other) noexcept;
    DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    // Closes any library held, then opens `file`; false with Error() set.
    bool Open(const std::filesystem::path& file);
    void Close() noexcept;
    bool IsOpen() const noexcept { return handle_ != nullptr; }

    // Address of an exported symbol, or null with Error() set.
    void* Symbol(const char* name);
    template <class Function>
    Function Find(const char* name)
    {
        return reinterpret_cast<Function>(Symbol(name));
    }

    // The loader's text for the last failure of this object ("" when none).
    const std::string& Error() const noexcept { return error_; }

private:
    void* handle_ = nullptr;
    std::string error_;
};

// The file of the loaded object (library or program) that contains
// `address`, as an absolute path; empty when no loaded object holds it.
std::filesystem::path LoadedFileContaining(const void* address);

// The file of the library (or program) this code is linked into.
std::filesystem::path OwnLibraryPath();

}  // namespace vn::win
