#pragma once
// CStdioFile: a buffered file with text lines. Text is UTF-8 on disk (the
// narrow code page); a line ends at "\n", and a "\r" before it is dropped, so
// files written with CR LF read the same. One thread per object.

#include "platform/mfc/CFile.h"

#include <cstdio>

class CStdioFile : public CFile {
public:
    CStdioFile() = default;
    // Opens or raises CFileException.
    CStdioFile(const CString& path, unsigned openFlags);
    ~CStdioFile() override;

    bool Open(const CString& path, unsigned openFlags, CFileException* error = nullptr) override;

    // The next line without its end; false at the end of the file when
    // nothing was read.
    bool ReadString(CString& line);
    // Writes the text as UTF-8; line ends are the caller's ("\n").
    void WriteString(const char16_t* text);

    unsigned Read(void* buffer, unsigned count) override;
    void Write(const void* buffer, unsigned count) override;
    std::uint64_t Seek(std::int64_t offset, unsigned from) override;
    std::uint64_t GetPosition() const override;
    std::uint64_t GetLength() const override;
    void Flush() override;
    void Close() override;
    void Abort() override;
    std::optional<std::uint64_t> GetRemainingLength() const override;

    std::FILE* m_pStream = nullptr;

private:
    void CheckOpen() const;
};
