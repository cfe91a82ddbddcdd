#pragma once
#include <cstddef>

// The sample buffer of an audio output: (engine block size + 8) floats,
// 16-byte aligned and zeroed, so vector code may read a little past the block.
// Owned by the output plug that created it.
class USampBlock {
public:
    explicit USampBlock(int block_size);
    virtual ~USampBlock();
    USampBlock(const USampBlock&) = delete;
    USampBlock& operator=(const USampBlock&) = delete;

    float* GetBlock() const noexcept { return samples_; }
    int GetSize() const noexcept { return size_; }

    // Samples start .. start + count - 1 := value (clipped to the block).
    void SetRange(int start, int count, float value) noexcept;
    // Samples 0 .. n - 1 := value (clipped to the block).
    void Fill(float value, int n) noexcept;

private:
    int reserved_ = 0;
    float* samples_ = nullptr;
    int size_ = 0;  // usable samples: block size + 8
};
