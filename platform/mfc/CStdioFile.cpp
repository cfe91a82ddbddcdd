/*
 * Layers a C stream over the descriptor that the base class opens, so that reads and writes are
 * buffered. Once fdopen succeeds the stream owns the descriptor, so Close and Abort clear
 * m_pStream and m_hFile together. Reading, writing and positioning need an open stream, which
 * CheckOpen enforces, while Flush, Close, Abort and GetRemainingLength accept a closed file.
 */
#include "platform/mfc/CStdioFile.h"

#include "platform/mfc/CException.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

CStdioFile::CStdioFile(const CString& path, unsigned openFlags)
{
    CFileException error;
    if (!Open(path, openFlags, &error)) throw error;
}

CStdioFile::~CStdioFile()
{
    // Abort ignores the result of fclose, where Close reports it; an exception must not leave a
    // destructor.
    CStdioFile::Abort();
}

bool CStdioFile::Open(const CString& path, unsigned openFlags, CFileException* error)
{
    Abort();
    if (!CFile::Open(path, openFlags, error)) return false;
    const char* mode = "rb";
    switch (openFlags & 3) {
    case modeWrite:
        // fdopen does not truncate, even with this mode; the file's contents were settled when the
        // base class opened it.
        mode = "wb";
        break;
    case modeReadWrite:
        mode = "r+b";
        break;
    default:
        break;
    }
    m_pStream = ::fdopen(m_hFile, mode);
    if (!m_pStream) {
        const int e = errno;
        // The failed fdopen left the descriptor with the base class, which has to release it.
        // errno was saved first because closing can change it.
        CFile::Abort();
        if (error) *error = CFileException(CFileException::CauseFromErrno(e), e, path);
        return false;
    }
    return true;
}

void CStdioFile::CheckOpen() const
{
    if (!m_pStream) throw CFileException(CFileException::invalidFile, 0, m_strFileName);
}

bool CStdioFile::ReadString(CString& line)
{
    CheckOpen();
    std::string bytes;
    bool any = false;
    for (;;) {
        const int c = std::fgetc(m_pStream);
        if (c == EOF) {
            if (std::ferror(m_pStream)) ThrowErrno(errno ? errno : EIO);
            break;
        }
        // Set for the newline too, so an empty line answers true with an empty text.
        any = true;
        if (c == '\n') break;
        bytes.push_back(static_cast<char>(c));
    }
    // Drops a single CR: "ab\r\r\n" gives "ab\r". This also applies to a last line that has no
    // newline.
    if (!bytes.empty() && bytes.back() == '\r') bytes.pop_back();
    line = CString::FromUtf8(bytes);
    return any;
}

void CStdioFile::WriteString(const char16_t* text)
{
    if (!text) return;
    const std::string bytes = CString(text).ToUtf8();
    Write(bytes.data(), static_cast<unsigned>(bytes.size()));
}

unsigned CStdioFile::Read(void* buffer, unsigned count)
{
    CheckOpen();
    const std::size_t n = std::fread(buffer, 1, count, m_pStream);
    // A short count without a stream error is the end of the file and is returned as it is.
    if (n < count && std::ferror(m_pStream)) ThrowErrno(errno ? errno : EIO);
    return static_cast<unsigned>(n);
}

void CStdioFile::Write(const void* buffer, unsigned count)
{
    CheckOpen();
    if (std::fwrite(buffer, 1, count, m_pStream) != count) ThrowErrno(errno ? errno : EIO);
}

std::uint64_t CStdioFile::Seek(std::int64_t offset, unsigned from)
{
    CheckOpen();
    const int whence = from == current ? SEEK_CUR : from == end ? SEEK_END : SEEK_SET;
    if (::fseeko(m_pStream, static_cast<off_t>(offset), whence) != 0) ThrowErrno(errno);
    return GetPosition();
}

std::uint64_t CStdioFile::GetPosition() const
{
    CheckOpen();
    const off_t at = ::ftello(m_pStream);
    if (at < 0) ThrowErrno(errno);
    return static_cast<std::uint64_t>(at);
}

std::uint64_t CStdioFile::GetLength() const
{
    CheckOpen();
    // Pushes buffered writes to the descriptor first, as the base class knows nothing of the
    // stream.
    std::fflush(m_pStream);
    return CFile::GetLength();
}

void CStdioFile::Flush()
{
    if (m_pStream && std::fflush(m_pStream) != 0) ThrowErrno(errno);
}

void CStdioFile::Close()
{
    if (!m_pStream) return;
    std::FILE* stream = m_pStream;
    // Cleared before fclose, so that after a failure a later Abort or the destructor does not
    // close the stream twice.
    m_pStream = nullptr;
    m_hFile = hFileNull;  // closed with the stream
    if (std::fclose(stream) != 0) ThrowErrno(errno);
}

void CStdioFile::Abort()
{
    if (m_pStream) {
        std::fclose(m_pStream);
        m_pStream = nullptr;
        m_hFile = hFileNull;
    }
    CFile::Abort();
}

std::optional<std::uint64_t> CStdioFile::GetRemainingLength() const
{
    if (!m_pStream) return std::nullopt;
    struct stat st {};
    if (::fstat(m_hFile, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    // The stream's position allows for bytes read ahead into its buffer, which the descriptor's
    // own offset does not.
    const off_t at = ::ftello(m_pStream);
    if (at < 0) return std::nullopt;
    // A position past the end leaves nothing rather than wrapping below zero: with size 10,
    // position 12 gives 0 and position 4 gives 6.
    return at >= st.st_size ? 0 : static_cast<std::uint64_t>(st.st_size - at);
}
