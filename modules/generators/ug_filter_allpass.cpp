#include "modules/generators/ug_filter_allpass.h"

#include <algorithm>
#include <cmath>

#include "engine/SignalLimits.h"
#include "engine/UPlug.h"
#include "platform/text/CString.h"

using namespace filter_family;

namespace {

constexpr float kPi = 3.1415927f;
// The bandwidth factor r' = 1.5 r + 0.5 and its range.
constexpr float kMinBandwidth = 0.5f;
constexpr float kMaxBandwidth = 4.0f;
// The highest normalised pole frequency.
constexpr float kMaxNormalised = 0.5f;
// The settle check's tolerance on the state's distance from rest.
constexpr float kSettleTolerance = 1.5e-6f;
// Units in the last place of the output's terms within which it counts as at rest.
constexpr float kRestingPlaces = 4.0f;

constexpr std::array<int, 1> kOutputPins = {ug_filter_allpass::PN_OUTPUT};

float Bandwidth(float resonance) noexcept
{
    const float b = 1.5f * resonance + 0.5f;
    return b > kMinBandwidth ? (b < kMaxBandwidth ? b : kMaxBandwidth) : kMinBandwidth;  // NaN: the lowest
}

// One step's new value of the recursion.
inline float NextState(float x, float c1, float c2, float s1, float s2) noexcept
{
    const float fed = c1 * s1;
    return x + fed - c2 * s2;
}

}  // namespace

// ---------------------------------------------------------------- coefficients

void ug_filter_allpass::UpdateCoefficients(float pitch, float resonance) noexcept
{
    const float bw = Bandwidth(resonance);
    const float hz = PitchToFrequency(pitch, freq_scale_);
    const float normalised = hz / sample_rate_;
    const float held = normalised < kMaxNormalised ? normalised : kMaxNormalised;  // NaN: the highest
    const float n = FrequencyFloor(held, kMinFrequencyFraction);
    if (pitch < 0.0f) {
        const float angle = kTwoPi * n;
        const float radius_exponent = -kPi * n * bw;
        const float radius = std::exp(radius_exponent);
        c1_ = 2.0f * std::cos(angle) * radius;
        const float square_exponent = -kTwoPi * n * bw;
        c2_ = std::exp(square_exponent);
        return;
    }
    if (!radius_table_ || !cosine_table_) return;
    const float nb = n * bw;
    const float b = nb < 1.0f ? nb : 1.0f;
    c1_ = radius_table_->GetValueInterpolated(0.5f * b) * cosine_table_->GetValueInterpolated(n);
    c2_ = radius_table_->GetValueInterpolated(b);
}

// ---------------------------------------------------------------- routines

template <bool kModulated>
void ug_filter_allpass::Run(int offset, int count) noexcept
{
    float s1 = s1_;
    float s2 = s2_;
    const float* signal = signal_;
    const float* pitch = pitch_;
    const float* resonance = resonance_;
    float* out = output_;
    for (int i = offset; i < offset + count; ++i) {
        if constexpr (kModulated) UpdateCoefficients(pitch[i], resonance[i]);
        const float c1 = c1_;
        const float c2 = c2_;
        const float x = BoundedSignal(signal[i]);
        const float w = NextState(x, c1, c2, s1, s2);
        out[i] = s2 + c2 * w - c1 * s1;
        s2 = s1;
        s1 = GuardDenormal(w);
    }
    s1_ = s1;
    s2_ = s2;
}

void ug_filter_allpass::ProcessFixed(int offset, int count) noexcept
{
    Run<false>(offset, count);
}

void ug_filter_allpass::ProcessModulated(int offset, int count) noexcept
{
    Run<true>(offset, count);
}

void ug_filter_allpass::ChooseRoutine() noexcept
{
    // A streaming "Resonance" alone is taken when its state changes.
    if (Streams(PN_PITCH) && pitch_ && resonance_)
        SetProcessFunction(&ug_filter_allpass::ProcessModulated);
    else
        SetProcessFunction(&ug_filter_allpass::ProcessFixed);
}

// ---------------------------------------------------------------- set-up and inputs

void ug_filter_allpass::Open()
{
    ScheduleCall(sample_clock, &ug_filter_allpass::InitFromInput);
    sample_rate_ = GetSampleRate();
    if (!(sample_rate_ > 0.0f)) sample_rate_ = 44100.0f;
    GetSharedLookup(CString(kRadiusTableName), radius_table_, -1, kTableEntries);
    if (!radius_table_->initialised) {
        FillTable(*radius_table_, [](int i) {
            const float x = static_cast<float>(i) / static_cast<float>(kTableSteps);
            return std::exp(-kTwoPi * x);
        });
    }
    GetSharedLookup(CString(kCosineTableName), cosine_table_, -1, kTableEntries);
    if (!cosine_table_->initialised) {
        FillTable(*cosine_table_, [](int i) {
            const float x = static_cast<float>(i) / static_cast<float>(kTableSteps);
            return 2.0f * std::cos(kTwoPi * x);
        });
    }
    ug_base::Open();
    SetProcessFunction(&ug_filter_allpass::ProcessModulated);
    s1_ = s2_ = 0.0f;
    UpdateCoefficients(ValueOf(PN_PITCH), ValueOf(PN_RESONANCE));
}

void ug_filter_allpass::InitFromInput(ug_base* module)
{
    auto* self = static_cast<ug_filter_allpass*>(module);
    if (self->Streams(PN_SIGNAL)) return;
    // A static input starts without a transient: the state is at its rest.
    self->SettleTo(BoundedSignal(self->ValueOf(PN_SIGNAL)));
    if (!self->IsSettled()) self->RunSettleCheck();
}

void ug_filter_allpass::OnPlugStateChange(uint32_t /*time*/, Connector* from, int /*state*/) noexcept
{
    const int pin = from && from->to ? from->to->index : -1;
    if (pin == PN_PITCH || pin == PN_RESONANCE || pin == PN_FREQ_SCALE)
        UpdateCoefficients(ValueOf(PN_PITCH), ValueOf(PN_RESONANCE));
    // A filter rings on after its input stops.
    if (pin == PN_SIGNAL) TransmitOutputs(sample_clock, ST_RUN);
    ChooseRoutine();
    RestartSettling();
}

// ---------------------------------------------------------------- settling

float ug_filter_allpass::RestingState(float x) const noexcept
{
    // w = x + c1 w - c2 w. Far below the pole frequency w is many times x;
    // the output s2 + c2 w - c1 s1 is x again.
    const double gain = 1.0 - static_cast<double>(c1_) + static_cast<double>(c2_);
    const double w = static_cast<double>(x) / gain;
    return gain > 0.0 && std::isfinite(static_cast<float>(w)) ? static_cast<float>(w) : x;
}

void ug_filter_allpass::ClearNonFiniteState() noexcept
{
    if (!std::isfinite(s1_) || !std::isfinite(s2_)) s1_ = s2_ = 0.0f;
}

bool ug_filter_allpass::StandsStill(float x) const noexcept
{
    return s1_ == s2_ && NextState(x, c1_, c2_, s1_, s2_) == s1_;
}

bool ug_filter_allpass::HasConverged(float x) const noexcept
{
    if (StandsStill(x)) return true;
    // Far below the pole frequency w is many times x, rounding can keep it
    // circling around its rest, and the output, a difference of terms of
    // the size of w, is only as fine as w's last places. Where a whole
    // engine block of the output lies within that of x, the filter has
    // arrived. Successive states that hardly differ do not count: they also
    // do at the slow turn of a ringing state.
    const float terms = 2.0f * std::fabs(RestingState(x));
    const float place = std::nextafter(terms, INFINITY) - terms;
    const float tolerance = kSettleTolerance * std::max(1.0f, std::fabs(x)) + kRestingPlaces * place;
    const int block = GetBlockSize();
    if (!output_ || block <= 0) return false;
    return std::all_of(output_, output_ + block, [x, tolerance](float s) { return std::fabs(s - x) < tolerance; });
}

void ug_filter_allpass::SettleTo(float x) noexcept
{
    s1_ = s2_ = RestingState(x);
    steady_output_ = x;
}

void ug_filter_allpass::WriteSteadyOutput(int offset, int count) noexcept
{
    std::fill_n(output_ + offset, count, steady_output_);
}

std::span<const int> ug_filter_allpass::OutputPins() const noexcept
{
    return kOutputPins;
}
