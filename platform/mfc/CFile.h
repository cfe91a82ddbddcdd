#pragma once
// CFile: an unbuffered binary file over an operating-system descriptor, and
// the base of the memory and text files. Paths are CString; "\" separators
// are handed to the system as "/". Errors raise CFileException, except
// Open (answers false) and Abort (never throws). One thread per object.

#include "platform/text/CString.h"

#include <cstdint>
#include <optional>

class CFileException;

class CFile {
public:
    enum OpenFlags : unsigned {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000,
    };
    enum SeekPosition : unsigned { begin = 0, current = 1, end = 2 };
    static constexpr int hFileNull = -1;

    CFile() = default;
    // Opens or raises CFileException.
    CFile(const CString& path, unsigned openFlags);
    virtual ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    virtual bool Open(const CString& path, unsigned openFlags, CFileException* error = nullptr);
    // Bytes read; fewer than asked at the end of the file.
    virtual unsigned Read(void* buffer, unsigned count);
    virtual void Write(const void* buffer, unsigned count);
    // New position from the start.
    virtual std::uint64_t Seek(std::int64_t offset, unsigned from);
    std::uint64_t SeekToBegin() { return Seek(0, begin); }
    std::uint64_t SeekToEnd() { return Seek(0, end); }
    virtual std::uint64_t GetPosition() const;
    virtual std::uint64_t GetLength() const;
    virtual void SetLength(std::uint64_t length);
    virtual void Flush();
    virtual void Close();
    virtual void Abort();
    // Bytes between the position and the end when the file knows them.
    virtual std::optional<std::uint64_t> GetRemainingLength() const;

    CString GetFilePath() const { return m_strFileName; }
    CString GetFileName() const;  // the part after the last separator
    void SetFilePath(const CString& path) { m_strFileName = path; }

    int m_hFile = hFileNull;  // operating-system descriptor; hFileNull for memory files

protected:
    [[noreturn]] void ThrowErrno(int error) const;
    // The open descriptor; raises CFileException (invalidFile) when closed.
    int Descriptor() const;

    CString m_strFileName;
};
