#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// Points each audio pin's entry at its host channel buffer: pins beyond the
// host's channel count take buffer 0; with no buffer at all every entry is
// null. Audio thread, before each host block.
template <class Sample>
void AssignHostBuffers(std::vector<Sample*>& per_pin, float* const* buffers, int count) noexcept
{
    for (std::size_t i = 0; i < per_pin.size(); ++i) {
        Sample* b = nullptr;
        if (buffers && count > 0) b = static_cast<int>(i) < count ? buffers[i] : buffers[0];
        per_pin[i] = b;
    }
}

// Whether any of the `frames` samples of one set of buffers shares memory
// with those of the other set (null buffers overlap nothing).
inline bool BuffersOverlap(float* const* a, int a_count, float* const* b, int b_count, int frames) noexcept
{
    const auto bytes = static_cast<std::uintptr_t>(frames > 0 ? frames : 0) * sizeof(float);
    for (int i = 0; i < a_count; ++i) {
        if (!a[i]) continue;
        const auto a0 = reinterpret_cast<std::uintptr_t>(a[i]);
        for (int j = 0; j < b_count; ++j) {
            if (!b[j]) continue;
            const auto b0 = reinterpret_cast<std::uintptr_t>(b[j]);
            if (a0 < b0 + bytes && b0 < a0 + bytes) return true;
        }
    }
    return false;
}

// The buffers of the last host block, so that checks of their layout run
// again only when the host hands others (most hosts keep theirs).
class HostLayoutMemo {
public:
    // Whether these are the buffers remembered; when not, they are
    // remembered (if there are few enough) and the caller checks them.
    bool Same(float* const* outputs, int out_count, float* const* inputs, int in_count, int frames) noexcept
    {
        const int total = (outputs ? out_count : 0) + (inputs ? in_count : 0);
        bool same = valid_ && out_count == out_count_ && in_count == in_count_ && frames == frames_;
        std::size_t k = 0;
        for (int i = 0; same && outputs && i < out_count; ++i) same = buffers_[k++] == outputs[i];
        for (int i = 0; same && inputs && i < in_count; ++i) same = buffers_[k++] == inputs[i];
        if (same) return true;
        valid_ = total >= 0 && total <= static_cast<int>(kMost);
        if (!valid_) return false;
        k = 0;
        for (int i = 0; outputs && i < out_count; ++i) buffers_[k++] = outputs[i];
        for (int i = 0; inputs && i < in_count; ++i) buffers_[k++] = inputs[i];
        out_count_ = out_count;
        in_count_ = in_count;
        frames_ = frames;
        return false;
    }
    void Forget() noexcept { valid_ = false; }

private:
    static constexpr std::size_t kMost = 32;
    std::array<float*, kMost> buffers_{};
    int out_count_ = 0;
    int in_count_ = 0;
    int frames_ = 0;
    bool valid_ = false;
};
