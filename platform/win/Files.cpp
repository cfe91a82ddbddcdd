/*
 * Wraps std::filesystem and POSIX file calls so that failures come back as a result with an
 * optional message. Queries and time changes use the error_code overloads, while whole-file reads
 * and writes work on descriptors and retry interrupted calls. New content goes to a temporary file
 * and gets its final name only by the last rename.
 */
#include "platform/win/Files.h"

#include <fcntl.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace vn::win {
namespace fs = std::filesystem;

namespace {

void SetError(std::string* error, const std::error_code& ec, const fs::path& path)
{
    if (error) *error = ec.message() + ": " + path.string();
}

void SetErrno(std::string* error, int err, const fs::path& path)
{
    SetError(error, std::error_code(err, std::generic_category()), path);
}

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size, int& err)
{
    // One write may take fewer bytes than asked: if it takes 4 of 10, the next starts at offset 4
    // with 6 left. Empty input succeeds without a call.
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

bool FileExists(const fs::path& file) noexcept
{
    // The code is discarded, so a lookup that fails, for example for lack of access, counts as
    // false.
    std::error_code ec;
    return !file.empty() && fs::is_regular_file(file, ec);
}

bool FolderExists(const fs::path& folder) noexcept
{
    std::error_code ec;
    return !folder.empty() && fs::is_directory(folder, ec);
}

bool CreateFolders(const fs::path& folder, std::string* error)
{
    std::error_code ec;
    fs::create_directories(folder, ec);
    // The folder itself decides, because create_directories also returns false when the folder was
    // already there.
    if (FolderExists(folder)) return true;
    if (!ec) ec = std::make_error_code(std::errc::not_a_directory);
    SetError(error, ec, folder);
    return false;
}

std::optional<std::uint64_t> FileSize(const fs::path& file, std::string* error)
{
    std::error_code ec;
    auto size = fs::file_size(file, ec);
    if (ec) {
        SetError(error, ec, file);
        return std::nullopt;
    }
    return size;
}

std::optional<std::vector<std::uint8_t>> ReadWholeFile(const fs::path& file, std::string* error)
{
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        SetErrno(error, errno, file);
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    std::uint8_t buf[65536];
    // Reads until end of file instead of trusting a size taken beforehand, so a file that changes
    // length meanwhile is still read to its end.
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Saved before close, which may overwrite errno.
            int err = errno;
            ::close(fd);
            SetErrno(error, err, file);
            return std::nullopt;
        }
        if (n == 0) break;
        bytes.insert(bytes.end(), buf, buf + n);
    }
    ::close(fd);
    return bytes;
}

bool WriteWholeFile(const fs::path& file, std::span<const std::uint8_t> bytes, std::string* error)
{
    // The process id separates processes and the counter separates calls within one, so
    // simultaneous writes to the same file use different temporary names. O_EXCL makes the open
    // fail if the name is taken all the same.
    static std::atomic<unsigned> counter{0};
    fs::path temp = file;
    temp += ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(counter.fetch_add(1));
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        SetErrno(error, errno, file);
        return false;
    }
    int err = 0;
    bool ok = WriteAll(fd, bytes.data(), bytes.size(), err);
    // Closing can report a write error that came late. It counts only when the writes succeeded,
    // so the first error is the one kept.
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && std::rename(temp.c_str(), file.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        SetErrno(error, err, file);
    }
    return ok;
}

bool RemoveFile(const fs::path& file, std::string* error)
{
    std::error_code ec;
    if (fs::remove(file, ec)) return true;
    // fs::remove returns false without an error when nothing was there; here that is a failure and
    // needs a text.
    if (!ec) ec = std::make_error_code(std::errc::no_such_file_or_directory);
    SetError(error, ec, file);
    return false;
}

std::optional<fs::file_time_type> LastWriteTime(const fs::path& file, std::string* error)
{
    std::error_code ec;
    auto time = fs::last_write_time(file, ec);
    if (ec) {
        SetError(error, ec, file);
        return std::nullopt;
    }
    return time;
}

bool SetLastWriteTime(const fs::path& file, fs::file_time_type time, std::string* error)
{
    std::error_code ec;
    fs::last_write_time(file, time, ec);
    if (ec) {
        SetError(error, ec, file);
        return false;
    }
    return true;
}

bool IsAtLeastAsNew(const fs::path& copy, const fs::path& original) noexcept
{
    auto copyTime = LastWriteTime(copy);
    auto originalTime = LastWriteTime(original);
    // Equal times count as new enough; if either time cannot be read the answer is false.
    return copyTime && originalTime && *copyTime >= *originalTime;
}

}  // namespace vn::win
