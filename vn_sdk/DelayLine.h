#pragma once
// A power-of-two sample line for delay modules: indexes wrap through the
// mask. Its memory is kept for the module's life and only ever grows, so a
// line switched off and on again, or remade at a size it has had before,
// does not allocate on the audio thread. Reserve at open (while the engine
// is stopped) what the module's settings ask for.
#include <algorithm>
#include <cstdint>
#include <memory>

namespace vn::sdk {

class DelayLine {
public:
    // Room for `size` samples (a power of two) without allocating later.
    void Reserve(int32_t size)
    {
        if (size <= capacity_) return;
        memory_ = std::make_unique<float[]>(static_cast<size_t>(size));
        capacity_ = size;
    }
    // A line of `size` samples, all 0. Allocates only beyond every earlier
    // size.
    void Make(int32_t size)
    {
        Reserve(size);
        size_ = size;
        Clear();
    }
    // No line: the module holds none until it makes one again.
    void Release() noexcept { size_ = 0; }
    void Clear() noexcept { std::fill_n(memory_.get(), size_, 0.0f); }

    bool Exists() const noexcept { return size_ > 0; }
    int32_t Size() const noexcept { return size_; }
    int32_t Mask() const noexcept { return size_ - 1; }
    float* Data() noexcept { return memory_.get(); }

private:
    std::unique_ptr<float[]> memory_;
    int32_t capacity_ = 0;
    int32_t size_ = 0;
};

// The line sizes of the delay modules are given for 48 kHz: each step of
// the rate above 48, 96 and 192 kHz doubles them.
constexpr int32_t LineSizeAtRate(int32_t size, float rate) noexcept
{
    for (float step : {48000.0f, 96000.0f, 192000.0f})
        if (rate > step) size *= 2;
    return size;
}

}  // namespace vn::sdk
