#include "modules/generators/ug_filter_biquad.h"

#include <algorithm>
#include <cmath>

#include "engine/SignalLimits.h"
#include "engine/UPlug.h"
#include "platform/text/CString.h"

using namespace filter_family;

namespace {

// exp((1 - p) x this) is the resonance scale: 4 at the lowest cutoff.
constexpr float kScaleExponent = 1.386249f;
constexpr float kOneSixth = 0.16666667f;
// States below this, with the input at 0, are cleared by the settle check.
constexpr float kResidue = 1.5e-6f;
// Engine blocks between settle checks while the input is static.
constexpr uint32_t kQuietCheckBlocks = 4;

constexpr std::array<int, 1> kOutputPins = {ug_filter_biquad::PN_OUTPUT};

struct Ladder {
    float k, p, scale;
};

// The stage weights and the resonance scale of a normalised cutoff f = 2 h / sr.
Ladder LadderFor(float f) noexcept
{
    const float k = 3.6f * f - 1.6f * f * f - 1.0f;
    const float p = (k + 1.0f) * 0.5f;
    return {k, p, std::exp((1.0f - p) * kScaleExponent)};
}

}  // namespace

// ---------------------------------------------------------------- coefficients

void ug_filter_biquad::UpdateCoefficients(float pitch, float resonance) noexcept
{
    if (ReadsTable(pitch, freq_scale_) && kp_table_ && scale_table_) {
        const float position = TablePosition(pitch);
        k_ = kp_table_->GetValueInterpolated(position);
        p_ = (k_ + 1.0f) * 0.5f;
        scale_ = scale_table_->GetValueInterpolated(position);
    } else {
        const float limited = NyquistLimit(PitchToFrequency(pitch, freq_scale_), sample_rate_);
        const float hz = FrequencyFloor(limited, kMinFrequencyFraction * sample_rate_);
        const Ladder l = LadderFor(2.0f * hz / sample_rate_);
        k_ = l.k;
        p_ = l.p;
        scale_ = l.scale;
    }
    // Far beyond any resonance a patch means, and finite for the ladder.
    r_ = scale_ * BoundedSignal(resonance);
}

// ---------------------------------------------------------------- routines

template <ug_filter_biquad::Routine R>
void ug_filter_biquad::Run(int offset, int count) noexcept
{
    float x_old = x_old_, y1 = y1_, y1_old = y1_old_, y2 = y2_, y2_old = y2_old_, y3 = y3_, y3_old = y3_old_;
    float y4 = y4_;
    const float* signal = signal_;
    const float* pitch = pitch_;
    const float* resonance = resonance_;
    float* out = output_;
    // While the input is static the stages decay toward denormal range.
    auto stage = [](float s) noexcept { return R == Routine::kDecaying ? GuardDenormal(s) : s; };
    for (int i = offset; i < offset + count; ++i) {
        if constexpr (R == Routine::kModulated) UpdateCoefficients(pitch[i], resonance[i]);
        const float p = p_, k = k_;
        const float x = BoundedSignal(signal[i]);
        const float u = x - r_ * y4;
        y1 = stage(p * (u + x_old) - k * y1);
        y2 = stage(p * (y1 + y1_old) - k * y2);
        y3 = stage(p * (y2 + y2_old) - k * y3);
        const float unclipped = p * (y3 + y3_old) - k * y4;
        const float clipped = unclipped - unclipped * (unclipped * unclipped) * kOneSixth;
        // Beyond sqrt(6) the cubic folds over: 0 rather than a change of sign.
        y4 = (clipped < 0.0f) != (unclipped < 0.0f) ? 0.0f : clipped;
        x_old = GuardDenormal(u);
        y1_old = y1;
        y2_old = y2;
        y3_old = y3;
        y4 = GuardDenormal(y4);
        out[i] = y4;
    }
    x_old_ = x_old;
    y1_ = y1;
    y1_old_ = y1_old;
    y2_ = y2;
    y2_old_ = y2_old;
    y3_ = y3;
    y3_old_ = y3_old;
    y4_ = y4;
}

void ug_filter_biquad::ProcessLadder(int offset, int count) noexcept
{
    Run<Routine::kLadder>(offset, count);
}

void ug_filter_biquad::ProcessLadderDecaying(int offset, int count) noexcept
{
    Run<Routine::kDecaying>(offset, count);
}

void ug_filter_biquad::ProcessModulated(int offset, int count) noexcept
{
    Run<Routine::kModulated>(offset, count);
}

void ug_filter_biquad::ChooseRoutine() noexcept
{
    if ((Streams(PN_PITCH) || Streams(PN_RESONANCE)) && pitch_ && resonance_)
        SetProcessFunction(&ug_filter_biquad::ProcessModulated);
    else if (Streams(PN_SIGNAL))
        SetProcessFunction(&ug_filter_biquad::ProcessLadder);
    else
        SetProcessFunction(&ug_filter_biquad::ProcessLadderDecaying);
}

// ---------------------------------------------------------------- set-up and inputs

void ug_filter_biquad::Open()
{
    sample_rate_ = GetSampleRate();
    if (!(sample_rate_ > 0.0f)) sample_rate_ = 44100.0f;
    const float rate = sample_rate_;
    const int tag = static_cast<int>(rate);
    GetSharedLookup(CString(kScaleTableName), scale_table_, tag, kTableEntries);
    GetSharedLookup(CString(kKpTableName), kp_table_, tag, kTableEntries);
    if (!scale_table_->initialised || !kp_table_->initialised) {
        auto ladder = [rate](int i) {
            const float hz = 440.0f * std::exp2(TableOctaves(i));
            const float half_rate = 0.5f * rate;
            return LadderFor(2.0f * (half_rate > hz ? hz : half_rate) / rate);
        };
        FillTable(*scale_table_, [&](int i) { return ladder(i).scale; });
        FillTable(*kp_table_, [&](int i) { return ladder(i).k; });
    }
    ug_base::Open();
    SetProcessFunction(&ug_filter_biquad::ProcessModulated);
    x_old_ = y1_ = y1_old_ = y2_ = y2_old_ = y3_ = y3_old_ = y4_ = 0.0f;
    UpdateCoefficients(ValueOf(PN_PITCH), ValueOf(PN_RESONANCE));
}

void ug_filter_biquad::OnPlugStateChange(uint32_t /*time*/, Connector* from, int /*state*/) noexcept
{
    const int pin = from && from->to ? from->to->index : -1;
    if (pin == PN_MODE || pin == PN_BOOST_CUT) return;
    const bool control = pin == PN_PITCH || pin == PN_RESONANCE || pin == PN_FREQ_SCALE;
    if (control) UpdateCoefficients(ValueOf(PN_PITCH), ValueOf(PN_RESONANCE));
    // The ladder rings on after its input stops, and its level at rest
    // (1 / (1 + r) of a constant input) moves with every control.
    if (pin == PN_SIGNAL || control) TransmitOutputs(sample_clock, ST_RUN);
    ChooseRoutine();
    RestartSettling(kFirstCheckDelay);
}

// ---------------------------------------------------------------- settling

void ug_filter_biquad::ClearNonFiniteState() noexcept
{
    const float states[] = {x_old_, y1_, y1_old_, y2_, y2_old_, y3_, y3_old_, y4_};
    if (std::all_of(std::begin(states), std::end(states), [](float s) { return std::isfinite(s); })) return;
    x_old_ = y1_ = y1_old_ = y2_ = y2_old_ = y3_ = y3_old_ = y4_ = 0.0f;
}

uint32_t ug_filter_biquad::QuietCheckInterval() const noexcept
{
    return kQuietCheckBlocks * static_cast<uint32_t>(std::max(GetBlockSize(), 1));
}

bool ug_filter_biquad::TidyBeforeConvergence(float x) noexcept
{
    if (!(std::fabs(x_old_) < kResidue)) return false;
    x_old_ = 0.0f;
    bool cleared = false;
    if (std::fabs(y4_) < kResidue && y4_ != 0.0f && x == 0.0f) {
        y4_ = 0.0f;
        cleared = true;
    }
    for (float* y : {&y1_, &y2_, &y3_})
        if (std::fabs(*y) < kResidue) *y = 0.0f;
    return cleared;
}

bool ug_filter_biquad::HasConverged(float /*x*/) const noexcept
{
    // The level at rest follows the controls: not settled while one streams.
    if (Streams(PN_PITCH) || Streams(PN_RESONANCE)) return false;
    // A whole engine block of the output equals its first sample.
    const int block = GetBlockSize();
    if (!output_ || block <= 0) return false;
    return std::all_of(output_, output_ + block, [first = output_[0]](float s) { return s == first; });
}

void ug_filter_biquad::EnterSettled(float /*x*/) noexcept
{
    // No static-output routine: the output buffer keeps its constant block.
    TransmitOutputs(sample_clock, ST_STOP);
    SetProcessFunction(&ug_base::TrySleep);
}

void ug_filter_biquad::SettleTo(float x) noexcept
{
    // The small-signal rest, every stage at u = x / (1 + r): exact at 0 V,
    // which is what a voice's new note asks. Settling itself leaves the
    // state where it stands (EnterSettled).
    const float loop = 1.0f + r_;
    const float u = loop > 0.0f ? x / loop : 0.0f;
    x_old_ = y1_ = y1_old_ = y2_ = y2_old_ = y3_ = y3_old_ = y4_ = BoundedSignal(u);
}

void ug_filter_biquad::WriteSteadyOutput(int offset, int count) noexcept
{
    std::fill_n(output_ + offset, count, y4_);
}

std::span<const int> ug_filter_biquad::OutputPins() const noexcept
{
    return kOutputPins;
}
