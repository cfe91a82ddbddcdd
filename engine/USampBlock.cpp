/*
 * Allocates the zeroed, aligned sample memory of an audio output and clips writes to it.
 */
#include "engine/USampBlock.h"

#include <algorithm>
#include <cstdlib>
#include <new>

USampBlock::USampBlock(int block_size)
{
    size_ = std::max(block_size, 0) + 8;
    std::size_t bytes = static_cast<std::size_t>(size_) * sizeof(float);
    // aligned_alloc wants a multiple of the alignment: block size 1 gives 9 floats, 36 bytes,
    // rounded up to 48.
    bytes = (bytes + 15) & ~static_cast<std::size_t>(15);
    samples_ = static_cast<float*>(std::aligned_alloc(16, bytes));
    if (!samples_) throw std::bad_alloc();
    std::fill_n(samples_, bytes / sizeof(float), 0.0f);
}

USampBlock::~USampBlock()
{
    std::free(samples_);
}

void USampBlock::SetRange(int start, int count, float value) noexcept
{
    start = std::clamp(start, 0, size_);
    // Relies on start being clamped already, so the upper bound cannot be negative.
    count = std::clamp(count, 0, size_ - start);
    std::fill_n(samples_ + start, count, value);
}

void USampBlock::Fill(float value, int n) noexcept
{
    SetRange(0, n, value);
}
