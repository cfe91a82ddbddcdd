/*
 * Turns one control value into a pair of complementary gains and applies them per sample: the
 * first class splits one input over two outputs and adds a volume, the second blends two inputs
 * into one output. Open fetches the lookup tables and picks a curve; until then curve_ is null and
 * state changes are ignored. Each state change refreshes gain1_ and gain2_ if a control has become
 * constant, picks the sample loop and announces the output state. The constant-gain loops read
 * those two members, while the modulated loops work out gains for each sample.
 */
#include "modules/utility/ug_pan.h"

#include <algorithm>
#include <cmath>

#include "engine/UPlug.h"
#include "engine/static_countdown.h"
#include "modules/utility/SampleMap.h"
#include "modules/utility/VcaCurveTables.h"
#include "modules/utility/ug_vca.h"

namespace {

constexpr double kQuarterTurn = 1.5707963705062866;  // pi / 2 in single precision
constexpr float kTiny = 1e-18f;

int StateOf(const ug_base& module, int pin)
{
    const UPlug* plug = module.PlugAt(pin);
    return plug ? plug->stream_state : ST_STOP;
}

float ValueOf(const ug_base& module, int pin)
{
    const UPlug* plug = module.PlugAt(pin);
    return plug ? plug->GetSampleValue() : 0.0f;
}

bool VoiceSignal(const ug_base& module, int pin)
{
    const UPlug* plug = module.PlugAt(pin);
    return plug && (plug->flags & PF_VOICE_SIGNAL) != 0;
}

}  // namespace

// The control is in units of 10 V, so 0 V gives 0.5 and +2.5 V gives 0.25. The clamp keeps both t
// and 1 - t within 0 to 1 for the curve lookups.
float ug_pan::Position(float x) noexcept
{
    const float t = 0.5f - x;
    if (!(t > 0.0f)) return 0.0f;  // also NaN
    return t < 1.0f ? t : 1.0f;
}

float ug_pan::VolumeGain(float v) const noexcept
{
    // The negated test sends NaN to the table together with the values up to 1.
    if (!(v > 1.0f)) return db_->GetValueInterpolated(v);
    const float g = (VcaDecibelCurve(v) + kTiny) - kTiny;
    return std::min(g, ug_vca::kMaxGain);
}

void ug_pan::Open()
{
    // Both curves keep the sum of the squared gains at 1: for t = 0.25 the square roots are 0.5
    // and 0.866, the sines 0.383 and 0.924.
    equal_power_ =
        GetSharedCurveTable(*this, kEqualPowerCurveName, [](double x) { return std::sqrt(static_cast<float>(x)); });
    sin_power_ = GetSharedCurveTable(*this, kSinEqualPowerCurveName, [](double x) {
        return static_cast<float>(std::sin(static_cast<double>(static_cast<float>(x * kQuarterTurn))));
    });
    db_ = GetDbCurveTable(*this);
    SelectCurve();
    ug_base::Open();
}

void ug_pan::SelectCurve() noexcept
{
    // curve_ only borrows the table. The shared_ptr members keep it alive, so it must be selected
    // again if they are ever replaced.
    curve_ = fade_law_ == kEqualPower ? equal_power_.get() : sin_power_.get();
}

// Volume is not part of these gains: Pan multiplies it in afterwards, and X-Mix has none.
void ug_pan::UpdateGains(float x) noexcept
{
    const float t = Position(x);
    if (fade_law_ == kEqualIntensity) {
        gain1_ = t;
        gain2_ = 1.0f - t;
    } else {
        gain1_ = Curve(t);
        gain2_ = Curve(1.0f - t);
    }
}

bool ug_pan::Bound() const noexcept
{
    // X-Mix binds neither out2_ nor volume_, so each class tests its additional buffers itself.
    return curve_ && AllBound(input_, control_, out1_);
}

bool ug_pan::RequiresPolyphony() const
{
    return VoiceSignal(*this, 0) && (VoiceSignal(*this, 4) || VoiceSignal(*this, 1));
}

void ug_pan::OnPlugStateChange(uint32_t time, Connector* from, int state) noexcept
{
    if (!Bound() || !AllBound(out2_, volume_)) return;
    const int pin = from->to->index;
    // Must precede UpdateGains, which reads through curve_.
    if (pin == PN_FADE_LAW) SelectCurve();
    // The members hold fade gain times volume, so a change of either one rebuilds both factors
    // from the current pin values. Scaling the old product instead would apply the volume twice.
    if ((pin == PN_VOLUME || pin == PN_PAN || pin == PN_FADE_LAW) && state < ST_RUN) {
        UpdateGains(ValueOf(*this, PN_PAN));
        const float volume = VolumeGain(ValueOf(*this, PN_VOLUME));
        gain1_ *= volume;
        gain2_ *= volume;
    }
    const int s_input = StateOf(*this, PN_INPUT);
    const int s_pan = StateOf(*this, PN_PAN);
    const int s_volume = StateOf(*this, PN_VOLUME);
    if (s_pan == ST_RUN || s_volume == ST_RUN) {
        if (fade_law_ == kEqualIntensity)
            SetProcessFunction(&ug_pan::Modulated<false>);
        else
            SetProcessFunction(&ug_pan::Modulated<true>);
    } else if (s_input == ST_RUN) {
        SetProcessFunction(&ug_pan::StaticGain);
    }
    int s = std::max({s_input, s_pan, s_volume, int{ST_STATIC}});
    // Zero times a finite gain is zero, so a moving pan or volume no longer matters. The test
    // below then replaces the modulated loop chosen above.
    if (s_input < ST_RUN && ValueOf(*this, PN_INPUT) == 0.0f) s = ST_STATIC;
    // A constant zero input or volume: constant outputs, whatever else moves.
    if ((s_volume < ST_RUN && ValueOf(*this, PN_VOLUME) == 0.0f) || s < ST_RUN) {
        s = ST_STATIC;
        ResetStaticCount();
        SetProcessFunction(&ug_pan::Static);
    }
    TransmitPinState(PN_LEFT_OUT, time, s);
    TransmitPinState(PN_RIGHT_OUT, time, s);
}

void ug_pan::StaticGain(int offset, int count) noexcept
{
    MapSamples(
        out1_ + offset, count, [g = gain1_](float x) { return g * x; }, input_ + offset);
    MapSamples(
        out2_ + offset, count, [g = gain2_](float x) { return x * g; }, input_ + offset);
}

void ug_pan::Static(int offset, int count) noexcept
{
    StaticGain(offset, count);
    CountDownToSleep(*this, count);
}

template <bool kTable>
void ug_pan::Modulated(int offset, int count) noexcept
{
    const float* in = input_ + offset;
    const float* pan = control_ + offset;
    const float* volume = volume_ + offset;
    float* left = out1_ + offset;
    float* right = out2_ + offset;
    for (int i = 0; i < count; ++i) {
        const float v = VolumeGain(volume[i]);
        const float t = Position(pan[i]);
        const float g1 = (kTable ? Curve(t) : t) * v;
        const float g2 = (kTable ? Curve(1.0f - t) : 1.0f - t) * v;
        // The equal-intensity loop leaves the members alone. They are rebuilt when pan or volume
        // stops running, before StaticGain reads them again.
        if constexpr (kTable) {
            gain1_ = g1;
            gain2_ = g2;
        }
        left[i] = in[i] * g1;
        right[i] = in[i] * g2;
    }
}

// ---------------------------------------------------------------- X-Mix

void ug_cross_fade::OnPlugStateChange(uint32_t time, Connector* from, int state) noexcept
{
    if (!Bound() || !input_b_) return;
    const int pin = from->to->index;
    if (pin == PN_FADE_LAW) SelectCurve();
    if ((pin == PN_MIX || pin == PN_FADE_LAW) && state < ST_RUN) UpdateGains(ValueOf(*this, PN_MIX));
    int s = std::max({StateOf(*this, PN_INPUT_A), StateOf(*this, PN_INPUT_B), int{ST_STATIC}});
    if (StateOf(*this, PN_MIX) == ST_RUN) {
        if (fade_law_ == kEqualIntensity)
            SetProcessFunction(&ug_cross_fade::Modulated<false>);
        else
            SetProcessFunction(&ug_cross_fade::Modulated<true>);
        // A moving Mix makes the output run even while both inputs are constant.
        s = ST_RUN;
    } else if (s == ST_RUN) {
        SetProcessFunction(&ug_cross_fade::StaticGain);
    } else {
        ResetStaticCount();
        SetProcessFunction(&ug_cross_fade::Static);
    }
    TransmitPinState(PN_SIGNAL_OUT, time, s);
}

void ug_cross_fade::StaticGain(int offset, int count) noexcept
{
    // With Mix at +2.5 V under equal intensity, gain 1 is 0.25 and gain 2 is 0.75, so the output
    // is 0.75 a + 0.25 b.
    MapSamples(
        out1_ + offset, count, [g1 = gain1_, g2 = gain2_](float a, float b) { return a * g2 + b * g1; },
        input_ + offset, input_b_ + offset);
}

void ug_cross_fade::Static(int offset, int count) noexcept
{
    StaticGain(offset, count);
    CountDownToSleep(*this, count);
}

template <bool kTable>
void ug_cross_fade::Modulated(int offset, int count) noexcept
{
    const float* a = input_ + offset;
    const float* b = input_b_ + offset;
    const float* mix = control_ + offset;
    float* out = out1_ + offset;
    for (int i = 0; i < count; ++i) {
        const float t = Position(mix[i]);
        if constexpr (kTable) {
            gain1_ = Curve(t);
            gain2_ = Curve(1.0f - t);
            out[i] = gain2_ * a[i] + b[i] * gain1_;
        } else {
            out[i] = (1.0f - t) * a[i] + t * b[i];
        }
    }
}
