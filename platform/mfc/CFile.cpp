/*
 * Wraps one POSIX descriptor in an unbuffered file object that reports failures as CFileException.
 * Open stores the descriptor in m_hFile, and the transfer and position methods fetch it through
 * Descriptor, which raises invalidFile when nothing is open. The position lives in the kernel, so
 * reads, writes and seeks all move the same offset. Close reports a failed close, while Abort and
 * the destructor drop it.
 */
#include "platform/mfc/CFile.h"

#include "platform/mfc/CException.h"
#include "platform/win/StoredPath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <limits>

namespace {

// The path as the operating system takes it: UTF-8 with "/" separators.
std::string SystemPath(const CString& path)
{
    std::string s = path.ToUtf8();
    for (char& c : s)
        if (c == '\\') c = '/';
    return s;
}

}  // namespace

CFile::CFile(const CString& path, unsigned openFlags)
{
    CFileException error;
    if (!Open(path, openFlags, &error)) throw error;
}

CFile::~CFile()
{
    // The qualified call names the version that runs here: during destruction, overrides in
    // derived classes are already out of reach.
    CFile::Abort();
}

bool CFile::Open(const CString& path, unsigned openFlags, CFileException* error)
{
    // Reopening drops the previous descriptor first, without reporting a close error.
    if (m_hFile != hFileNull) Abort();
    m_strFileName = path;
    int flags = O_CLOEXEC;
    // Only the two lowest bits choose the access mode; the share, inherit and text or binary flags
    // have no effect here.
    switch (openFlags & 3) {
    case modeWrite:
        flags |= O_WRONLY;
        break;
    case modeReadWrite:
        flags |= O_RDWR;
        break;
    default:
        flags |= O_RDONLY;
        break;
    }
    if (openFlags & modeCreate) {
        flags |= O_CREAT;
        if (!(openFlags & modeNoTruncate)) flags |= O_TRUNC;
    }
    const int fd = ::open(SystemPath(path).c_str(), flags, 0666);
    if (fd < 0) {
        // errno is copied at once because building the exception calls code that may change it.
        const int e = errno;
        if (error) *error = CFileException(CFileException::CauseFromErrno(e), e, path);
        return false;
    }
    struct stat st {};
    // The system lets a directory be opened read-only, so it is turned away here with the error a
    // write open would give.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        if (error) *error = CFileException(CFileException::accessDenied, EISDIR, path);
        return false;
    }
    m_hFile = fd;
    return true;
}

void CFile::ThrowErrno(int error) const
{
    throw CFileException(CFileException::CauseFromErrno(error), error, m_strFileName);
}

int CFile::Descriptor() const
{
    if (m_hFile == hFileNull) throw CFileException(CFileException::invalidFile, 0, m_strFileName);
    return m_hFile;
}

unsigned CFile::Read(void* buffer, unsigned count)
{
    const int fd = Descriptor();
    auto* p = static_cast<char*>(buffer);
    unsigned done = 0;
    // A single read may return less than asked, as pipes do, so the loop goes on until count is
    // reached or 0 marks the end. A signal (EINTR) only repeats the call.
    while (done < count) {
        const ssize_t n = ::read(fd, p + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            ThrowErrno(errno);
        }
        if (n == 0) break;
        done += static_cast<unsigned>(n);
    }
    return done;
}

void CFile::Write(const void* buffer, unsigned count)
{
    const int fd = Descriptor();
    const auto* p = static_cast<const char*>(buffer);
    unsigned done = 0;
    while (done < count) {
        const ssize_t n = ::write(fd, p + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            ThrowErrno(errno);
        }
        done += static_cast<unsigned>(n);
    }
}

std::uint64_t CFile::Seek(std::int64_t offset, unsigned from)
{
    const int fd = Descriptor();
    const int whence = from == current ? SEEK_CUR : from == end ? SEEK_END : SEEK_SET;
    const off_t at = ::lseek(fd, static_cast<off_t>(offset), whence);
    if (at < 0) ThrowErrno(errno);
    return static_cast<std::uint64_t>(at);
}

std::uint64_t CFile::GetPosition() const
{
    const int fd = Descriptor();
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
    if (at < 0) ThrowErrno(errno);
    return static_cast<std::uint64_t>(at);
}

std::uint64_t CFile::GetLength() const
{
    const int fd = Descriptor();
    struct stat st {};
    if (::fstat(fd, &st) != 0) ThrowErrno(errno);
    return static_cast<std::uint64_t>(st.st_size);
}

void CFile::SetLength(std::uint64_t length)
{
    const int fd = Descriptor();
    if (length > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()) ||
        ::ftruncate(fd, static_cast<off_t>(length)) != 0)
        ThrowErrno(errno ? errno : EFBIG);
}

void CFile::Flush()
{
    // EINVAL and EROFS come from descriptors that cannot be synced, such as pipes, and do not
    // count as failures. A closed file is left alone.
    if (m_hFile != hFileNull && ::fsync(m_hFile) != 0 && errno != EINVAL && errno != EROFS) ThrowErrno(errno);
}

void CFile::Close()
{
    if (m_hFile == hFileNull) return;
    const int fd = m_hFile;
    // Cleared before the close, so that if the error below is thrown, the destructor does not
    // close the same number again, which may by then belong to another file.
    m_hFile = hFileNull;
    if (::close(fd) != 0 && errno != EINTR) ThrowErrno(errno);
}

void CFile::Abort()
{
    if (m_hFile != hFileNull) {
        ::close(m_hFile);
        m_hFile = hFileNull;
    }
}

std::optional<std::uint64_t> CFile::GetRemainingLength() const
{
    if (m_hFile == hFileNull) return std::nullopt;
    struct stat st {};
    if (::fstat(m_hFile, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    const off_t at = ::lseek(m_hFile, 0, SEEK_CUR);
    if (at < 0) return std::nullopt;
    // At position 40 of 100 bytes this gives 60; at 120, after a seek past the end, it gives 0
    // instead of wrapping around.
    return at >= st.st_size ? 0 : static_cast<std::uint64_t>(st.st_size - at);
}

CString CFile::GetFileName() const
{
    return CString(vn::win::StoredFileName(m_strFileName.view()));
}
