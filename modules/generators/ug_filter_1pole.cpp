/*
 * Filters a signal with one pole, whose state y_ is the low-pass output and whose distance from
 * the input is the high-pass output. Open prepares the shared coefficient table and starts with a
 * modulated routine; later plug changes refresh a_, choose a routine and restart settling. The
 * remaining overrides let the base class test whether the state has reached a constant input, snap
 * it there and write a steady output.
 */
#include "modules/generators/ug_filter_1pole.h"

#include <algorithm>
#include <cmath>

#include "engine/SignalLimits.h"
#include "engine/UPlug.h"
#include "platform/text/CString.h"

using namespace filter_family;

namespace {

// The settle check's tolerance on the state's distance from the input.
constexpr float kSettleTolerance = 1e-6f;

constexpr std::array<int, 1> kOutputPins = {ug_filter_1pole::PN_OUTPUT};

}  // namespace

// ---------------------------------------------------------------- coefficient

float ug_filter_1pole::CoefficientFor(float pitch) const noexcept
{
    // Without a table the coefficient is 0, which makes y follow x directly.
    if (ReadsTable(pitch, freq_scale_)) return table_ ? table_->GetValueInterpolated(TablePosition(pitch)) : 0.0f;
    // Pitches outside the table's use are computed directly, as exp(-2 pi hz / rate): 440 Hz at
    // 44100 Hz gives about 0.939.
    const float limited = NyquistLimit(PitchToFrequency(pitch, freq_scale_), sample_rate_);
    const float hz = FrequencyFloor(limited, kMinFrequencyFraction * sample_rate_);
    const float turn = -kTwoPi * hz;
    const float exponent = turn / sample_rate_;
    return std::exp(exponent);
}

// ---------------------------------------------------------------- routines

template <bool kLowPass, bool kModulated>
void ug_filter_1pole::Run(int offset, int count) noexcept
{
    float y = y_;
    float a = a_;
    const float* signal = signal_;
    const float* pitch = pitch_;
    float* out = output_;
    for (int i = offset; i < offset + count; ++i) {
        if constexpr (kModulated) a = CoefficientFor(pitch[i]);
        const float x = BoundedSignal(signal[i]);
        // The distance to x shrinks by the factor a each sample. With a = 0.9, y = 0 and a steady
        // x = 1, y goes 0.1, 0.19 while the high-pass gives 0.9, 0.81.
        y = GuardDenormal(x + a * (y - x));
        out[i] = kLowPass ? y : x - y;
    }
    y_ = y;
    // After a modulated run a_ holds the last sample's coefficient, which HasConverged goes on to
    // use.
    a_ = a;
}

void ug_filter_1pole::ProcessLowPass(int offset, int count) noexcept
{
    Run<true, false>(offset, count);
}

void ug_filter_1pole::ProcessHighPass(int offset, int count) noexcept
{
    Run<false, false>(offset, count);
}

void ug_filter_1pole::ProcessLowPassModulated(int offset, int count) noexcept
{
    Run<true, true>(offset, count);
}

void ug_filter_1pole::ProcessHighPassModulated(int offset, int count) noexcept
{
    Run<false, true>(offset, count);
}

void ug_filter_1pole::ChooseRoutine() noexcept
{
    const bool modulated = Streams(PN_PITCH) && pitch_;
    if (low_pass_)
        SetProcessFunction(modulated ? &ug_filter_1pole::ProcessLowPassModulated : &ug_filter_1pole::ProcessLowPass);
    else
        SetProcessFunction(modulated ? &ug_filter_1pole::ProcessHighPassModulated : &ug_filter_1pole::ProcessHighPass);
}

// ---------------------------------------------------------------- set-up and inputs

void ug_filter_1pole::Open()
{
    // Scheduled, not called directly, because Open itself still clears y_ further down.
    ScheduleCall(sample_clock, &ug_filter_1pole::InitFromInput);
    sample_rate_ = GetSampleRate();
    if (!(sample_rate_ > 0.0f)) sample_rate_ = 44100.0f;
    const float rate = sample_rate_;
    // The entries depend on the sample rate, so the request carries the rate as well as the name.
    // A table already initialised is used as it is.
    GetSharedLookup(CString(kTableName), table_, static_cast<int>(rate), kTableEntries);
    if (!table_->initialised) {
        const float k = -kTwoPi / rate;
        FillTable(*table_, [rate, k](int i) {
            const float hz = NyquistLimit(440.0f * std::exp2(TableOctaves(i)), rate);
            return std::exp(hz * k);
        });
    }
    ug_base::Open();
    SetProcessFunction(low_pass_ ? &ug_filter_1pole::ProcessLowPassModulated
                                 : &ug_filter_1pole::ProcessHighPassModulated);
    y_ = 0.0f;
    // Needs sample_rate_ and table_, so it comes after both are set.
    UpdateCoefficient(ValueOf(PN_PITCH));
}

void ug_filter_1pole::InitFromInput(ug_base* module)
{
    auto* self = static_cast<ug_filter_1pole*>(module);
    if (self->Streams(PN_SIGNAL)) return;
    // A static input starts without a transient: the state is at its rest.
    self->y_ = BoundedSignal(self->ValueOf(PN_SIGNAL));
    // With y_ equal to the input, the low-pass starts at that value and the high-pass at 0.
    if (!self->IsSettled()) self->RunSettleCheck();
}

void ug_filter_1pole::OnPlugStateChange(uint32_t /*time*/, Connector* from, int /*state*/) noexcept
{
    const int pin = from && from->to ? from->to->index : -1;
    if (pin == PN_PITCH || pin == PN_FREQ_SCALE) UpdateCoefficient(ValueOf(PN_PITCH));
    // A filter rings on after its input stops.
    if (pin == PN_SIGNAL) TransmitOutputs(sample_clock, ST_RUN);
    ChooseRoutine();
    // A new input or coefficient can move the state away from rest, so any change starts the
    // settling afresh.
    RestartSettling();
}

// ---------------------------------------------------------------- settling

void ug_filter_1pole::ClearNonFiniteState() noexcept
{
    // The state feeds itself, so a NaN would otherwise stay in it for good.
    if (!std::isfinite(y_)) y_ = 0.0f;
}

bool ug_filter_1pole::HasConverged(float x) const noexcept
{
    const float next = x + (y_ - x) * a_;
    // Near a = 1 a step can round away before y_ comes within the tolerance: at the lowest cutoff
    // and x = 1, y_ may stall a few thousandths short. An unchanged next value therefore counts as
    // arrived too.
    return next == y_ || std::fabs(x - y_) < kSettleTolerance;
}

void ug_filter_1pole::SettleTo(float x) noexcept
{
    y_ = x;
}

void ug_filter_1pole::WriteSteadyOutput(int offset, int count) noexcept
{
    // SettleTo has made y_ equal to x, so the high-pass difference x - y is exactly 0.
    std::fill_n(output_ + offset, count, low_pass_ ? y_ : 0.0f);
}

std::span<const int> ug_filter_1pole::OutputPins() const noexcept
{
    return kOutputPins;
}
