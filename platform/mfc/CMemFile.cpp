/*
 * Keeps a file's contents in memory, either in a buffer attached by the caller or in the vector
 * owned_. size_ is the logical length, while the attached capacity or the vector's size is the
 * room available. Write and SetLength call Reserve before touching data, since it may move the
 * contents from the attached buffer to the owned one.
 */
#include "platform/mfc/CMemFile.h"

#include "platform/mfc/CException.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

CMemFile::CMemFile(unsigned growBytes) : growBytes_(growBytes) {}

CMemFile::CMemFile(std::uint8_t* buffer, unsigned size, unsigned growBytes) : growBytes_(growBytes)
{
    Attach(buffer, size, growBytes);
}

CMemFile::~CMemFile() = default;

void CMemFile::Attach(std::uint8_t* buffer, unsigned size, unsigned growBytes)
{
    owned_.clear();
    attached_ = buffer;
    attachedCapacity_ = buffer ? size : 0;
    // Without growth the buffer counts as existing content; with growth it is empty room to write
    // into. So 100 bytes give length 100 for growBytes 0, but length 0 for growBytes 16.
    size_ = growBytes == 0 ? attachedCapacity_ : 0;
    position_ = 0;
    growBytes_ = growBytes;
}

// An attached buffer comes back as the same pointer; owned contents come back as a new[] copy that
// the caller must delete[]. With nothing attached or written the result is null. The file is empty
// afterwards.
std::uint8_t* CMemFile::Detach()
{
    std::uint8_t* result = attached_;
    if (!attached_ && size_ > 0) {
        result = new std::uint8_t[size_];
        std::memcpy(result, owned_.data(), size_);
    }
    CMemFile::Close();
    return result;
}

unsigned CMemFile::Read(void* buffer, unsigned count)
{
    if (position_ >= size_ || count == 0) return 0;
    const std::size_t n = std::min<std::size_t>(count, size_ - position_);
    std::memcpy(buffer, data() + position_, n);
    position_ += n;
    return static_cast<unsigned>(n);
}

void CMemFile::Reserve(std::uint64_t size)
{
    if (size > std::numeric_limits<std::size_t>::max() / 2)
        throw CFileException(CFileException::diskFull, 0, m_strFileName);
    if (attached_) {
        if (size <= attachedCapacity_) return;
        if (growBytes_ == 0) throw CFileException(CFileException::diskFull, 0, m_strFileName);
        // Move to an owned buffer; the caller's buffer is not touched again.
        owned_.assign(attached_, attached_ + size_);
        attached_ = nullptr;
        attachedCapacity_ = 0;
    }
    if (size > owned_.size()) {
        const std::size_t step = std::max<std::size_t>(growBytes_, 1);
        // Rounds up to a multiple of the step: 1500 bytes with a step of 1024 become 2048.
        // Doubling the capacity below keeps many small writes from copying the contents each time.
        const std::size_t rounded = (static_cast<std::size_t>(size) + step - 1) / step * step;
        if (owned_.capacity() < rounded) owned_.reserve(std::max(rounded, owned_.capacity() * 2));
        owned_.resize(rounded);
    }
}

void CMemFile::Write(const void* buffer, unsigned count)
{
    if (count == 0) return;
    const std::uint64_t end = static_cast<std::uint64_t>(position_) + count;
    Reserve(end);
    // With length 10 and position 15, bytes 10 to 14 are cleared before the new data lands.
    if (position_ > size_)  // writing after a seek past the end fills with zeros
        std::memset(data() + size_, 0, position_ - size_);
    std::memcpy(data() + position_, buffer, count);
    position_ = static_cast<std::size_t>(end);
    size_ = std::max(size_, position_);
}

std::uint64_t CMemFile::Seek(std::int64_t offset, unsigned from)
{
    const std::int64_t base = from == current ? static_cast<std::int64_t>(position_)
                              : from == end   ? static_cast<std::int64_t>(size_)
                                              : 0;
    const std::int64_t target = base + offset;
    if (target < 0) throw CFileException(CFileException::badSeek, EINVAL, m_strFileName);
    // A position past the end is allowed and leaves size_ alone; Read then returns 0 and only a
    // later Write extends the file.
    position_ = static_cast<std::size_t>(target);
    return position_;
}

void CMemFile::SetLength(std::uint64_t length)
{
    Reserve(length);
    // Room past the old length may still hold bytes from before an earlier shortening, so it is
    // cleared.
    if (length > size_) std::memset(data() + size_, 0, static_cast<std::size_t>(length) - size_);
    size_ = static_cast<std::size_t>(length);
    position_ = std::min(position_, size_);
}

void CMemFile::Close()
{
    // Frees only the owned storage; an attached buffer is merely forgotten and stays with the
    // caller.
    owned_.clear();
    owned_.shrink_to_fit();
    attached_ = nullptr;
    attachedCapacity_ = 0;
    size_ = position_ = 0;
}

void CMemFile::Abort()
{
    Close();
}

std::optional<std::uint64_t> CMemFile::GetRemainingLength() const
{
    return position_ >= size_ ? 0 : size_ - position_;
}

std::vector<std::uint8_t> CMemFile::GetBytes() const
{
    const std::uint8_t* p = data();
    return p ? std::vector<std::uint8_t>(p, p + size_) : std::vector<std::uint8_t>();
}
