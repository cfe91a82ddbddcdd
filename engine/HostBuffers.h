#pragma once
#include <cstddef>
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
