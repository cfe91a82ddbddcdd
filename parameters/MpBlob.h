#pragma once
#include <cstdint>
#include <memory>

// A counted block of bytes: the binary value of pins and parameters.
// Invariant: when the count is positive the blob owns exactly that many bytes;
// otherwise the count is 0 and there may be no array at all.
class MpBlob {
public:
    MpBlob() = default;
    MpBlob(int32_t count, const void* bytes);
    MpBlob(const MpBlob& other);
    MpBlob(MpBlob&& other) noexcept;
    MpBlob& operator=(const MpBlob& other);
    MpBlob& operator=(MpBlob&& other) noexcept;
    ~MpBlob() = default;

    // A different count frees the array and allocates one of the new count;
    // an equal count reuses it. Then count bytes are copied (zeros when bytes
    // is null). A count of 0 or less empties the blob.
    void Assign(int32_t count, const void* bytes);

    bool Equals(const void* bytes, int32_t count) const noexcept;
    bool operator==(const MpBlob& other) const noexcept { return Equals(other.GetData(), other.GetSize()); }
    bool operator!=(const MpBlob& other) const noexcept { return !(*this == other); }

    int32_t GetSize() const noexcept { return size_; }
    // Null when the blob was never given bytes.
    const uint8_t* GetData() const noexcept { return data_.get(); }

private:
    int32_t size_ = 0;
    std::unique_ptr<uint8_t[]> data_;
};
