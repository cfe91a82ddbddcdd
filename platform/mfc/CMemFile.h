#pragma once
// CMemFile: a file in memory, either over a buffer it owns and grows, or over
// an attached caller buffer (no growth when grow bytes is 0: writing past its
// end raises CFileException diskFull). It has no operating-system handle.
// One thread per object.

#include "platform/mfc/CFile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CMemFile : public CFile {
public:
    explicit CMemFile(unsigned growBytes = 1024);
    // Attaches buffer (not owned); see Attach.
    CMemFile(std::uint8_t* buffer, unsigned size, unsigned growBytes = 0);
    ~CMemFile() override;

    // Replaces the file by the caller's buffer of size bytes (not owned).
    // growBytes 0: the buffer's bytes are the file, which cannot grow.
    // growBytes > 0: the file starts empty with the buffer as its first
    // storage; when it outgrows the buffer it moves to storage of its own
    // and the caller's buffer is not touched again.
    void Attach(std::uint8_t* buffer, unsigned size, unsigned growBytes = 0);
    // Ends the file and answers its bytes: the attached buffer while the
    // file still lives there, otherwise a new array that the caller frees
    // with delete[] (null when the file is empty).
    std::uint8_t* Detach();

    unsigned Read(void* buffer, unsigned count) override;
    void Write(const void* buffer, unsigned count) override;
    std::uint64_t Seek(std::int64_t offset, unsigned from) override;
    std::uint64_t GetPosition() const override { return position_; }
    std::uint64_t GetLength() const override { return size_; }
    void SetLength(std::uint64_t length) override;
    void Flush() override {}
    void Close() override;
    void Abort() override;
    std::optional<std::uint64_t> GetRemainingLength() const override;

    // The file's bytes (valid until the next write, Attach or Detach).
    const std::uint8_t* GetData() const { return data(); }
    std::vector<std::uint8_t> GetBytes() const;

private:
    std::uint8_t* data() { return attached_ ? attached_ : owned_.data(); }
    const std::uint8_t* data() const { return attached_ ? attached_ : owned_.data(); }
    void Reserve(std::uint64_t size);

    std::vector<std::uint8_t> owned_;
    std::uint8_t* attached_ = nullptr;
    std::size_t attachedCapacity_ = 0;
    std::size_t size_ = 0;
    std::size_t position_ = 0;
    unsigned growBytes_;
};
