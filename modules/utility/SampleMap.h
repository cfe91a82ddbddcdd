#pragma once
// The one per-sample loop of the pointwise modules. Each operand is either a
// streaming input (a pointer, read per sample) or a held value (a float, read
// once by the caller at the first sample of the call), so one routine body
// serves every mix of streaming and static inputs; the compiler makes one
// loop per mix. Audio thread.
#include <algorithm>
#include <type_traits>

#include "engine/StreamState.h"
#include "engine/static_countdown.h"
#include "engine/ug_base.h"

namespace sample_map_detail {

inline float At(const float* samples, int i) noexcept
{
    return samples[i];
}
inline float At(float held, int) noexcept
{
    return held;
}

}  // namespace sample_map_detail

// Clones are made by GCC only (clang does not clone templates), and not
// under the thread sanitizer: the loader picks a clone before its run time
// is up, and the picker is instrumented.
#if defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define VN_SAMPLE_LOOP_CLONES [[gnu::target_clones("avx2", "default")]]
#else
#define VN_SAMPLE_LOOP_CLONES
#endif

// out[i] = op(operand_0 at i, operand_1 at i, ...) for i in [0, count).
// Also built for AVX2, chosen when the library loads: twice the samples per
// instruction, and the same results, as each sample is computed on its own
// (no FMA, so no product is fused into a sum).
template <class Op, class... Operands>
VN_SAMPLE_LOOP_CLONES void MapSamples(float* out, int count, Op op, Operands... operands) noexcept
{
    static_assert(((std::is_convertible_v<Operands, const float*> || std::is_same_v<Operands, float>)&&...));
#pragma GCC unroll 4
    for (int i = 0; i < count; ++i) out[i] = op(sample_map_detail::At(operands, i)...);
}

// An input's operand for MapSamples from the call's offset: its samples, or
// when held its sample at the offset.
template <bool kHeld>
auto Operand(const float* buffer, int offset) noexcept
{
    if constexpr (kHeld)
        return buffer[offset];
    else
        return buffer + offset;
}

// True when every sample pointer is bound: a module whose project lacks one
// of its pins has none there, and then computes nothing.
template <class... Buffers>
bool AllBound(Buffers... buffers) noexcept
{
    return ((buffers != nullptr) && ...);
}

// The largest stream state among the given input pins (ST_STOP for a pin the
// module lacks).
template <class... Pins>
int LargestInputState(const ug_base& module, Pins... pins) noexcept
{
    int largest = ST_STOP;
    for (const int pin : {static_cast<int>(pins)...})
        if (const UPlug* plug = module.PlugAt(pin)) largest = std::max(largest, plug->stream_state);
    return largest;
}

// The static routine's body: `value` for all samples of the call, then the
// static countdown; the module sleeps once a whole engine block holds it.
inline void HoldForBlock(ug_base& module, float* out, int count, float value) noexcept
{
    std::fill_n(out, count, value);
    CountDownToSleep(module, count);
}
