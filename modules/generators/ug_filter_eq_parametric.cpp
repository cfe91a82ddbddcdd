#include "modules/generators/ug_filter_eq_parametric.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/SignalLimits.h"
#include "engine/UPlug.h"

using namespace filter_family;

namespace {

// ln 2 / 2: the bandwidth in octaves to the argument of sinh.
constexpr double kHalfLn2 = 0.34657359027997264;
// Decibels per signal unit of "Boost/Cut" (10 dB per volt).
constexpr float kDbPerUnit = 100.0f;
// Octaves per signal unit of "Resonance" (1 octave per volt).
constexpr float kOctavesPerUnit = 10.0f;
// The settle check's tolerance on the state's distance from rest.
constexpr float kSettleTolerance = 1.5e-6f;

constexpr std::array<int, 1> kOutputPins = {ug_filter_eq_parametric::PN_OUTPUT};

using Coefficients = ug_filter_eq_parametric::Coefficients;

bool AllFinite(const Coefficients& c) noexcept
{
    return std::isfinite(c.b0) && std::isfinite(c.b1) && std::isfinite(c.b2) && std::isfinite(c.a1) &&
           std::isfinite(c.a2);
}

}  // namespace

// ---------------------------------------------------------------- coefficients

bool ug_filter_eq_parametric::IsStable(const Coefficients& c) noexcept
{
    return AllFinite(c) && std::fabs(c.a2) < 1.0f && std::fabs(c.a1) < 1.0f + c.a2;
}

Coefficients ug_filter_eq_parametric::PeakingCoefficients(float centre_hz, float bandwidth_octaves, float gain_db,
                                                          float sample_rate) noexcept
{
    const double a = std::pow(10.0, static_cast<double>(gain_db) / 40.0);
    const double w0 = static_cast<double>(centre_hz) * static_cast<double>(kTwoPi) / static_cast<double>(sample_rate);
    // At 0 Hz (and for no number) the band has vanished.
    if (!(w0 > 0.0)) return {};
    const double s = std::sin(w0);
    const double c = std::cos(w0);
    const double alpha = s * std::sinh(kHalfLn2 * static_cast<double>(bandwidth_octaves) * w0 / s);
    const auto b0 = static_cast<float>(1.0 + alpha * a);
    const auto b1 = static_cast<float>(-2.0 * c);
    const auto b2 = static_cast<float>(1.0 - alpha * a);
    const auto a0 = static_cast<float>(1.0 + alpha / a);
    const auto a1 = static_cast<float>(-2.0 * c);
    const auto a2 = static_cast<float>(1.0 - alpha / a);
    const Coefficients formula{b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0};
    if (IsStable(formula)) return formula;
    // The limits of the formula. alpha grows without bound as sin(w0) goes
    // to 0 at a multiple of half the sample rate: the band covers every
    // frequency, a flat gain of A^2. It vanishes toward 0 Hz and for a
    // vanishing band: the signal passes unchanged.
    if (!(alpha / a < 1.0)) return {static_cast<float>(a * a), 0.0f, 0.0f, 0.0f, 0.0f};
    return {};
}

void ug_filter_eq_parametric::UpdateCoefficients(float pitch, float resonance, float boost) noexcept
{
    const float hz = FrequencyFloor(PitchToFrequency(pitch, freq_scale_), kMinFrequencyFraction * sample_rate_);
    const float octaves = kOctavesPerUnit * resonance;
    const float band = octaves > kMinBandwidth ? octaves : kMinBandwidth;  // NaN: the narrowest
    const float db = kDbPerUnit * boost;
    const float gain = db > -kMaxGainDb ? (db < kMaxGainDb ? db : kMaxGainDb) : (db < 0.0f ? -kMaxGainDb : 0.0f);
    c_ = PeakingCoefficients(hz, band, gain, sample_rate_);
    const double dc = (static_cast<double>(c_.b0) + c_.b1 + c_.b2) / (1.0 + c_.a1 + c_.a2);
    dc_gain_ = std::isfinite(dc) ? dc : 1.0;
    // At a low centre 1 + A1 + A2 is small: the rounding of each step's
    // terms reaches the level at rest that many times over, and single
    // precision wanders around it within that.
    const double terms = std::fabs(c_.b0) + std::fabs(c_.b1) + std::fabs(c_.b2) + std::fabs(c_.a1) + std::fabs(c_.a2);
    const double condition = terms / std::fabs(1.0 + c_.a1 + c_.a2);
    const double tolerance = kSettleTolerance + std::numeric_limits<float>::epsilon() * condition;
    settle_tolerance_ = std::isfinite(tolerance) ? static_cast<float>(tolerance) : kSettleTolerance;
}

// ---------------------------------------------------------------- routines

template <bool kModulated>
void ug_filter_eq_parametric::Run(int offset, int count) noexcept
{
    float x1 = x1_, x2 = x2_, y1 = y1_, y2 = y2_;
    const float* signal = signal_;
    const float* pitch = pitch_;
    const float* resonance = resonance_;
    const float* boost = boost_;
    float* out = output_;
    for (int i = offset; i < offset + count; ++i) {
        if constexpr (kModulated) UpdateCoefficients(pitch[i], resonance[i], boost[i]);
        const Coefficients& c = c_;
        const float x = BoundedSignal(signal[i]);
        // Held to +-10 MV: a band of +100 dB whose centre and width move
        // sample by sample can ring far beyond that.
        const float y = BoundedSignal(c.b0 * x + c.b1 * x1 + c.b2 * x2 - c.a1 * y1 - c.a2 * y2);
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        out[i] = y;
    }
    x1_ = x1;
    x2_ = x2;
    y1_ = y1;
    y2_ = y2;
}

void ug_filter_eq_parametric::ProcessFixed(int offset, int count) noexcept
{
    Run<false>(offset, count);
}

void ug_filter_eq_parametric::ProcessModulated(int offset, int count) noexcept
{
    Run<true>(offset, count);
}

void ug_filter_eq_parametric::ChooseRoutine() noexcept
{
    // Streaming "Resonance" and "Boost/Cut" are taken when their state changes.
    if (Streams(PN_PITCH) && pitch_ && resonance_ && boost_)
        SetProcessFunction(&ug_filter_eq_parametric::ProcessModulated);
    else
        SetProcessFunction(&ug_filter_eq_parametric::ProcessFixed);
}

// ---------------------------------------------------------------- set-up and inputs

void ug_filter_eq_parametric::Open()
{
    ScheduleCall(sample_clock, &ug_filter_eq_parametric::InitFromInput);
    sample_rate_ = GetSampleRate();
    if (!(sample_rate_ > 0.0f)) sample_rate_ = 44100.0f;
    ug_base::Open();
    SetProcessFunction(&ug_filter_eq_parametric::ProcessModulated);
    x1_ = x2_ = y1_ = y2_ = static_value_ = 0.0f;
    UpdateCoefficients(ValueOf(PN_PITCH), ValueOf(PN_RESONANCE), ValueOf(PN_BOOST_CUT));
}

void ug_filter_eq_parametric::InitFromInput(ug_base* module)
{
    auto* self = static_cast<ug_filter_eq_parametric*>(module);
    if (self->Streams(PN_SIGNAL)) return;
    // A static input starts without a transient: the state is at its rest.
    self->SettleTo(BoundedSignal(self->ValueOf(PN_SIGNAL)));
    if (!self->IsSettled()) self->RunSettleCheck();
}

void ug_filter_eq_parametric::OnPlugStateChange(uint32_t /*time*/, Connector* from, int /*state*/) noexcept
{
    const int pin = from && from->to ? from->to->index : -1;
    if (pin == PN_MODE) return;
    if (pin == PN_PITCH || pin == PN_RESONANCE || pin == PN_BOOST_CUT || pin == PN_FREQ_SCALE)
        UpdateCoefficients(ValueOf(PN_PITCH), ValueOf(PN_RESONANCE), ValueOf(PN_BOOST_CUT));
    // A filter rings on after its input stops.
    if (pin == PN_SIGNAL) TransmitOutputs(sample_clock, ST_RUN);
    ChooseRoutine();
    // Any input: a settled band whose controls change runs its routine
    // again and must find its rest again to go back to sleep.
    RestartSettling();
}

// ---------------------------------------------------------------- settling

void ug_filter_eq_parametric::ClearNonFiniteState() noexcept
{
    if (std::isfinite(x1_) && std::isfinite(x2_) && std::isfinite(y1_) && std::isfinite(y2_)) return;
    x1_ = x2_ = y1_ = y2_ = 0.0f;
}

bool ug_filter_eq_parametric::StandsStill(float x) const noexcept
{
    if (!(x1_ == x && x2_ == x && y1_ == y2_)) return false;
    const Coefficients& c = c_;
    return BoundedSignal(c.b0 * x + c.b1 * x1_ + c.b2 * x2_ - c.a1 * y1_ - c.a2 * y2_) == y1_;
}

bool ug_filter_eq_parametric::HasConverged(float x) const noexcept
{
    // With a streaming "Pitch" the coefficients, and in the flat limit the
    // level at rest, keep moving.
    if (Streams(PN_PITCH)) return false;
    // Rounding can leave the recursion standing still a few places off the
    // exact rest: where it stands still it has arrived.
    if (StandsStill(x)) return true;
    const float rest = RestingOutput(x);
    const float distance = std::fabs(x1_ - x) + std::fabs(x2_ - x) + std::fabs(y1_ - rest) + std::fabs(y2_ - y1_);
    return distance < settle_tolerance_ * std::max(1.0f, std::fabs(rest));
}

void ug_filter_eq_parametric::SettleTo(float x) noexcept
{
    x1_ = x2_ = x;
    y1_ = y2_ = static_value_ = RestingOutput(x);
}

void ug_filter_eq_parametric::WriteSteadyOutput(int offset, int count) noexcept
{
    std::fill_n(output_ + offset, count, static_value_);
}

std::span<const int> ug_filter_eq_parametric::OutputPins() const noexcept
{
    return kOutputPins;
}
