/*
 * Produces a tone by bending the phase with which a cosine is read. BuildBreakpoints copies the
 * chosen shape maps into one array, Sample finds the segment under the current 32-bit phase and
 * interpolates in it, and AdvancePhase steps the phase and swaps shapes on a wrap. Pin changes
 * lead through SetIncrement and ChooseRoutine to one of three block routines: streamed pitch,
 * steady pitch or silence. Open has to fetch the pitch and cosine tables before a tone routine
 * runs.
 */
#include "modules/generators/ug_oscillator_pd.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <span>

#include "engine/UPlug.h"

namespace {

using Breakpoint = ug_oscillator_pd::Breakpoint;

// At depth 0.5 the middle point moves to 0.5 - 0.5 * 0.5 = 0.25, so the first half of the cosine
// fills a quarter of the cycle and the second half the other three.
constexpr Breakpoint kSawMap[] = {{0, 0, 0}, {0.5f, 0.5f, -0.5f}, {1, 1, 0}};
constexpr Breakpoint kSquareMap[] = {{0, 0, 0},           {0, 0, 0.25f},  {0.5f, 0.5f, -0.25f},
                                     {0.5f, 0.5f, 0.25f}, {1, 1, -0.25f}, {1, 1, 0}};
constexpr Breakpoint kPulseMap[] = {{0, 0, 0}, {0, 0, 0.5f}, {1, 1, -0.5f}, {1, 1, 0}};
constexpr Breakpoint kDoubleSineMap[] = {{0, 0, 0}, {0.5f, 1, -0.5f}, {1, 2, 0}};
constexpr Breakpoint kSawPulseMap[] = {{0, 0, 0}, {0.5f, 0.5f, 0}, {1, 1, -0.5f}, {1, 1, 0}};
constexpr Breakpoint kReso1Map[] = {{0, 0, 1}, {1, 1, 0}};
constexpr Breakpoint kReso2Map[] = {{0, 0, 0}, {0.5f, 0.5f, 1}, {1, 1, 0}};
constexpr Breakpoint kReso3Map[] = {{0, 0, 1}, {0.5f, 0.5f, 1}, {1, 1, 0}};

struct ShapeMap {
    std::span<const Breakpoint> points;
    bool resonant;
};

// Indexed by the Shape value, so the order has to follow that enum; the assertion below checks the
// count alone.
constexpr ShapeMap kShapes[] = {
    {kSawMap, false},      {kSquareMap, false}, {kPulseMap, false}, {kDoubleSineMap, false},
    {kSawPulseMap, false}, {kReso1Map, true},   {kReso2Map, true},  {kReso3Map, true},
};
static_assert(std::size(kShapes) == ug_oscillator_pd::kShapeCount);

bool IsShape(int16_t shape) noexcept
{
    return shape >= 0 && shape < ug_oscillator_pd::kShapeCount;
}

constexpr float kFullCycle = 4294967296.0f;  // 2^32
constexpr int kPhaseShiftToFraction = 9;     // a 23-bit fraction of the cycle

// The 64-bit step lets whole cycles drop off by wrapping, where a direct cast of too large a float
// is undefined: 1.25 cycles is 5368709120, which leaves 1073741824, a quarter cycle.
uint32_t CyclesToPhase(float cycles) noexcept
{
    return static_cast<uint32_t>(static_cast<int64_t>(cycles * kFullCycle));
}

}  // namespace

float ug_oscillator_pd::HighPassCoefficient(float sample_rate) noexcept
{
    // 7 pi / rate, rounded to single precision first.
    const double rate = sample_rate > 0.0f ? sample_rate : 44100.0;
    const float angle = static_cast<float>(21.991149187088013 / rate);
    return static_cast<float>(2.0 * std::sin(static_cast<double>(angle)));
}

void ug_oscillator_pd::Open()
{
    sample_rate_ = GetSampleRate();
    pitch_table_ = GetOscPitchTable(*this);
    pitch_values_ = pitch_table_->Data();
    cosine_ = CosineWaveSet().front().Data();
    ug_base::Open();
    increment_ = 0;
    too_high_ = false;
    BuildBreakpoints();
    high_pass_coefficient_ = HighPassCoefficient(sample_rate_);
    TransmitPinState(PN_AUDIO_OUT, sample_clock, ST_RUN);
    ChooseRoutine();
}

void ug_oscillator_pd::Resume() noexcept
{
    const bool was_suspended = (flags & UGF_SUSPENDED) != 0;
    ug_base::Resume();
    // A voice's new note starts its cycle afresh (see the oscillator).
    if (!was_suspended) return;
    phase_ = 0;
    playing_ = 0;
    breakpoint_ = 0;
    high_pass_ = 0.0f;
}

void ug_oscillator_pd::OnPlugStateChange(uint32_t /*time*/, Connector* from, int state) noexcept
{
    const int pin = from && from->to ? from->to->index : -1;
    if ((pin == PN_PITCH || pin == PN_FREQ_SCALE) && state < ST_RUN) {
        const UPlug* pitch = PlugAt(PN_PITCH);
        SetIncrement(IncrementOf(pitch ? pitch->GetSampleValue() : 0.0f));
    }
    if (pin == PN_WAVE1 || pin == PN_WAVE2) BuildBreakpoints();
    ChooseRoutine();
}

void ug_oscillator_pd::ChooseRoutine() noexcept
{
    const UPlug* pitch = PlugAt(PN_PITCH);
    // The streaming routine reads pitch_ without a check, so a null buffer falls through to the
    // other two.
    if (pitch && pitch->stream_state == ST_RUN && pitch_)
        SetProcessFunction(&ug_oscillator_pd::ProcessTone<true>);
    else if (too_high_)
        SetProcessFunction(&ug_oscillator_pd::ProcessSilent);
    else
        SetProcessFunction(&ug_oscillator_pd::ProcessTone<false>);
}

uint32_t ug_oscillator_pd::IncrementOf(float pitch) const noexcept
{
    return PitchToIncrement(pitch, freq_scale_, pitch_values_, sample_rate_);
}

void ug_oscillator_pd::SetIncrement(uint32_t increment) noexcept
{
    increment_ = increment;
    const bool high = increment > kFundamentalMaxIncrement;
    if (high != too_high_) {
        too_high_ = high;
        ChooseRoutine();
    }
}

void ug_oscillator_pd::BuildBreakpoints() noexcept
{
    // A Wave1 value out of range plays as saw, a Wave2 value out of range as none. The copies lie
    // back to back: saw with pulse gives starts 0 and 3, sizes 3 and 4.
    const int16_t first = IsShape(wave1_) ? wave1_ : int16_t{kSaw};
    const int16_t second = IsShape(wave2_) ? wave2_ : int16_t{kNone};
    const ShapeMap& a = kShapes[first];
    std::copy(a.points.begin(), a.points.end(), breakpoints_.begin());
    shape_start_ = {0, 0};
    shape_size_ = {static_cast<int>(a.points.size()), 0};
    resonant_ = {a.resonant, false};
    if (second != kNone) {
        const ShapeMap& b = kShapes[second];
        std::copy(b.points.begin(), b.points.end(), breakpoints_.begin() + static_cast<long>(a.points.size()));
        shape_start_[1] = static_cast<int>(a.points.size());
        shape_size_[1] = static_cast<int>(b.points.size());
        resonant_[1] = b.resonant;
    } else {
        playing_ = 0;
    }
    // The search corrects the segment on the next sample, but only from a
    // place inside the shape now playing.
    const int lo = shape_start_[static_cast<size_t>(playing_)];
    // The last point can't begin a segment, hence the 2: pulse at start 3 with 4 points allows 3
    // to 5.
    const int hi = lo + shape_size_[static_cast<size_t>(playing_)] - 2;
    breakpoint_ = std::clamp(breakpoint_, lo, hi);
}

float ug_oscillator_pd::Sample(float depth) noexcept
{
    // The cap below 1 keeps moving points from meeting: in the square map the second and third
    // stay apart at 0.2425 and 0.2575.
    const float g = depth > 0.0f ? (depth < kMaxDepth ? depth : kMaxDepth) : 0.0f;  // NaN: 0
    // The top 23 phase bits become the mantissa of a float from 1 to 2, so h runs from 0 up to,
    // but not including, 1.
    const float h = std::bit_cast<float>((phase_ >> kPhaseShiftToFraction) | 0x3F800000u) - 1.0f;
    const Breakpoint* b = breakpoints_.data();
    const bool resonant = resonant_[static_cast<size_t>(playing_)];
    auto at = [&](int k) { return resonant ? b[k].x0 : b[k].x0 + g * b[k].s; };
    // Each shape starts at 0 and ends at 1, which keeps the search inside it.
    int k = breakpoint_;
    while (at(k + 1) <= h) ++k;
    while (h < at(k)) --k;
    breakpoint_ = k;
    const float xk = at(k);
    // The search stops with h at or past point k and before point k + 1, so the span is above zero
    // even where points coincide, as the first two square points do at depth 0.
    const float span = at(k + 1) - xk;
    if (!resonant) {
        const float v = b[k].u + (h - xk) * ((b[k + 1].u - b[k].u) / span);
        return ReadWaveTable(cosine_, CyclesToPhase(v));
    }
    const float window = b[k].s + (h - xk) * ((b[k + 1].s - b[k].s) / span);
    // At the greatest depth, 0.97, this is 10.7 cosines per cycle. The window's fall to 0 at the
    // end brings the sample to 0.5 wherever the harmonic is cut.
    const float harmonic = ReadWaveTable(cosine_, CyclesToPhase(h * (10.0f * g + 1.0f)));
    return 0.5f - 0.5f * window + window * harmonic;
}

void ug_oscillator_pd::AdvancePhase(uint32_t increment) noexcept
{
    const uint32_t next = phase_ + increment;
    if (next < phase_) {
        // A new cycle: the shapes alternate when there are two.
        if (shape_size_[1] > 0) playing_ ^= 1;
        // The index is absolute in the shared array, so it has to move to the shape now playing,
        // or the search would read the other one.
        breakpoint_ = shape_start_[static_cast<size_t>(playing_)];
    }
    phase_ = next;
}

template <bool kPitchStreams>
void ug_oscillator_pd::ProcessTone(int offset, int count) noexcept
{
    const float d = high_pass_coefficient_;
    float a = high_pass_;
    uint32_t increment = increment_;
    for (int i = offset; i < offset + count; ++i) {
        if constexpr (kPitchStreams) {
            // Silent, with the phase standing, while the pitch is too high.
            increment = IncrementOf(pitch_[i]);
            if (increment > kFundamentalMaxIncrement) {
                out_[i] = 0.0f;
                continue;
            }
        }
        const float w = Sample(depth_ ? depth_[i] : 0.0f);
        out_[i] = w - a;
        a = a - d * (a - w);
        AdvancePhase(increment);
    }
    high_pass_ = a;
    if constexpr (kPitchStreams) {
        // Leaves the last streamed value behind, so that a later SetIncrement compares with what
        // was really in use.
        increment_ = increment;
        too_high_ = increment > kFundamentalMaxIncrement;
    }
}

void ug_oscillator_pd::ProcessSilent(int offset, int count) noexcept
{
    std::fill_n(out_ + offset, count, 0.0f);
}
