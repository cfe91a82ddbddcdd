#pragma once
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
