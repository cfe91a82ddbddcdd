/*
 * Builds the folder name from the process id and a counter shared by the whole process, so objects
 * in parallel tests get different folders.
 */
#pragma once
// Test helper: a fresh, empty folder that is removed with everything in it
// when the object dies.

#include <unistd.h>
#include <atomic>
#include <filesystem>
#include <string>
#include <system_error>

namespace vn::testkit {

class TempFolder {
public:
    TempFolder()
    {
        static std::atomic<unsigned> counter{0};
        std::error_code ec;
        auto base = std::filesystem::temp_directory_path(ec);
        if (ec) base = "/tmp";
        path_ = base / ("vn_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter.fetch_add(1)));
        // Process ids are reused, so a run that died early may have left a folder of this name.
        std::filesystem::remove_all(path_, ec);
        std::filesystem::create_directories(path_, ec);
    }
    ~TempFolder()
    {
        std::error_code ec;
        // The ec overload reports failures there instead of throwing out of the destructor.
        std::filesystem::remove_all(path_, ec);
    }
    // Two copies would both remove the same folder.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

}  // namespace vn::testkit
