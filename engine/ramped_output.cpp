/*
 * Produces a level ramp by forward differences, so the inner loop needs additions only. SetTarget
 * computes the first value and its differences; Process carries them from call to call, writes the
 * exact target at the end and reports the output static. It then repeats the level until
 * static_count runs out and leaves may_sleep alone afterwards. Process writes nothing before Bind
 * has supplied the buffer.
 */
#include "engine/ramped_output.h"

#include <algorithm>

#include "engine/UPlug.h"
#include "engine/VnAudioMaster.h"
#include "engine/ug_base.h"

void ramped_output::Init(int m, int length) noexcept
{
    mode = m;
    default_length = length;
}

void ramped_output::Bind(UPlug* output)
{
    plug = output;
    static_count = plug->owner->GetBlockSize();
    buffer = plug->GetSamplePointer();
    // Must differ from the 0 set next: is_static starts as 1, so an equal target would make
    // SetTarget return early.
    target = 1.0f;
    SetTarget(0, 0.0f, 0);
}

void ramped_output::Set(uint32_t time, float value)
{
    SetTarget(time, value, default_length);
}

void ramped_output::SetTarget(uint32_t time, float value, int n)
{
    if (value == target && is_static) return;
    is_static = 0;
    int m = n <= 0 ? JUMP : mode;
    // A mode outside the three known ones jumps, so that a ramp never runs
    // on stale differences.
    if (m != LINEAR && m != CUBIC) {
        // One step covers the whole distance: remaining becomes 0 and the next Process starts with
        // the target.
        m = LINEAR;
        n = 1;
    }
    if (m == LINEAR) {
        d1 = (value - current) / static_cast<float>(n);
        d2 = d3 = 0.0f;
        next = current + d1;
    } else {
        // Differences of current + delta * (3x^2 - 2x^3) with x = i / n. For n = 4, current = 0
        // and delta = 1 the samples are 0.15625, 0.5 and 0.84375, then the target.
        const float fn = static_cast<float>(n);
        const float delta = value - current;
        const float n3 = fn * fn * fn;
        const float a = (3.0f * fn - 2.0f) * delta / n3;
        const float b = 6.0f * (fn - 2.0f) * delta / n3;
        const float c = -12.0f * delta / n3;
        next = current + a;
        d1 = a + b;
        d2 = b + c;
        d3 = c;
    }
    // The nth sample is the target itself, so rounding errors of the ramp do not remain in the
    // settled level.
    remaining = n - 1;
    target = value;
    if (n > 1 && plug) plug->TransmitState(time, ST_RUN);
}

void ramped_output::Process(int offset, int count, bool& may_sleep) noexcept
{
    if (!buffer || count <= 0) return;
    float* out = buffer + offset;
    if (is_static) {
        if (static_count > 0) {
            std::fill_n(out, std::min(static_count, count), current);
            static_count -= count;
            may_sleep = false;
        }
        return;
    }
    may_sleep = false;
    // The ramp's samples before its end, on locals: the output may alias the
    // members, which would cost loads and stores per sample.
    const int ramp = std::clamp(remaining, 0, count);
    float v = next, a = d1, b = d2;
    const float c = d3;
    for (int i = 0; i < ramp; ++i) {
        out[i] = v;
        v += a;
        a += b;
        b += c;
    }
    next = v;
    d1 = a;
    d2 = b;
    remaining -= ramp;
    if (ramp < count) {
        // The ramp ends here: the target from this sample on.
        --remaining;
        next = current = target;
        std::fill(out + ramp, out + count, target);
        const uint32_t start = plug->owner->AudioMaster()->SubBlockStart();
        plug->TransmitState(start + static_cast<uint32_t>(offset + ramp), ST_STATIC);
        is_static = 1;
        static_count = plug->owner->GetBlockSize();
        return;
    }
    // A SetTarget in mid-ramp starts from this value, so the level does not jump.
    current = next;
}

void ramped_output::ResetStaticCount() noexcept
{
    if (static_count > 0 && plug) static_count = plug->owner->GetBlockSize();
}
