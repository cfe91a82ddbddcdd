/*
 * Follows the level of a signal sample by sample and converts it to decibels or volts on a slower,
 * self-scheduled tick. SetUpResponse turns the chosen response into decay coefficients and a Run
 * value, from which InstallRun selects the measuring loop. That loop leaves its result in level_,
 * where Tick picks it up; the fast DC response skips the loop and reads the plug's value at the
 * tick. Ticks continue until the input rests and the reading holds still, and an input change
 * starts them again.
 */
#include "modules/utility/ug_volts_to_float.h"

#include <cmath>

#include "engine/UPlug.h"

namespace {

constexpr float kFlush = 1e-18f;
constexpr float kLevelLimit = 1e6f;
constexpr float kChange = 1e-8f;
constexpr float kSilence = 1e-8f;
constexpr float kSilentDecibels = -160.0f;
// A level of 0.3162 units (about 3.16 V) reads 0 dB.
constexpr float kDecibelOffset = 10.0f;
constexpr float kVoltsPerUnit = 10.0f;
constexpr float kTwoPi = 6.28318530718f;
constexpr float kMeanSquareCutoff = 100.0f;  // Hz
// Keeps a 10 Hz meter from ticking exactly on every tenth of a second.
constexpr float kRateOffset = 0.03f;

// Values far below 1e-18 are lost in the rounding of the sum, so a decaying level ends at zero and
// does not linger among slow denormal numbers.
float Flush(float v) noexcept
{
    return (v + kFlush) - kFlush;
}

}  // namespace

ug_volts_to_float::ug_volts_to_float()
{
    flags |= UGF_TAKES_VOICES | UGF_BARRIER;
}

void ug_volts_to_float::BindPlugVariable(int pin_id, UPlug* plug)
{
    if (plug) BindTablePlug(Pins(), *this, pin_id, *plug);
}

void ug_volts_to_float::SetUpResponse() noexcept
{
    const float rate = GetSampleRate();
    // The share of a gap left after one sample, such that 1/e of it remains after the given time:
    // at 44100 Hz and 0.1 s, exp(-1 / 4410) = 0.99977.
    auto c = [rate](float seconds) { return std::exp(-1.0f / (rate * seconds)); };
    switch (response_) {
    case kDbVu:
    case kVoltsRms:
        rise_ = fall_ = c(0.1f);
        run_ = Run::kRms;
        break;
    case kDbPpm:
        rise_ = c(0.017f);
        fall_ = c(0.65f);
        run_ = Run::kRms;
        break;
    case kDbPeak:
    case kDbHeadroom:
        // With nothing of the gap kept, the level jumps to a higher peak within one sample and
        // only its fall is gradual.
        rise_ = 0.0f;
        fall_ = c(0.03f);
        run_ = Run::kPeak;
        break;
    case kVoltsDcAverage:
        rise_ = fall_ = c(0.1f);
        run_ = Run::kAverage;
        break;
    default:  // Volts DC (Fast), and values outside the list
        rise_ = 0.0f;
        fall_ = c(0.03f);
        run_ = Run::kNone;
        break;
    }
}

void ug_volts_to_float::SetPeriod() noexcept
{
    // At least one sample, whatever the rate's value.
    const double period = GetSampleRate() / (static_cast<double>(update_rate_) + kRateOffset);
    // At 44100 Hz and a rate of 10 this is 44100 / 10.03, cut to 4396 samples. A result out of
    // range, as from a negative rate, falls back to one second.
    period_ = period >= 1.0 && period < 1e9 ? static_cast<int>(period) : static_cast<int>(GetSampleRate());
}

void ug_volts_to_float::InstallRun() noexcept
{
    switch (run_) {
    case Run::kRms:
        SetProcessFunction(&ug_volts_to_float::Measure<Run::kRms>);
        break;
    case Run::kPeak:
        SetProcessFunction(&ug_volts_to_float::Measure<Run::kPeak>);
        break;
    case Run::kAverage:
        SetProcessFunction(&ug_volts_to_float::Measure<Run::kAverage>);
        break;
    case Run::kNone:
        SetProcessFunction(&ug_base::ProcessNothing);
        break;
    }
}

void ug_volts_to_float::Open()
{
    ug_base::Open();
    SetUpResponse();
    SetPeriod();
    InstallRun();
    // Far from an ordinary level, so the first tick sends a reading even for silence.
    shown_ = -1000.0f;
    mean_square_coefficient_ = std::exp(-kTwoPi * kMeanSquareCutoff / GetSampleRate());
    tick_pending_ = true;
    ScheduleCall(sample_clock, &ug_volts_to_float::TickThunk);
}

template <ug_volts_to_float::Run kRun>
void ug_volts_to_float::Measure(int offset, int count) noexcept
{
    if (!in_) return;
    float level = level_;
    float mean_square = mean_square_;
    for (int i = offset; i < offset + count; ++i) {
        const float x = in_[i];
        if constexpr (kRun == Run::kRms) {
            const float square = x * x;
            mean_square = Flush(square + (mean_square - square) * mean_square_coefficient_);
            const float r = std::sqrt(mean_square);
            const float d = level - r;
            // The gap d is negative while the level lies below the new root, which selects the
            // rise coefficient; otherwise the level is falling.
            level = Flush(r + d * (d < 0.0f ? rise_ : fall_));
        } else if constexpr (kRun == Run::kPeak) {
            const float m = std::fabs(x);
            const float d = level - m;
            level = Flush(m + d * (d < 0.0f ? rise_ : fall_));
        } else {
            level = Flush(x + fall_ * (level - x));
        }
    }
    level_ = level;
    mean_square_ = mean_square;
}

void ug_volts_to_float::TickThunk(ug_base* module) noexcept
{
    static_cast<ug_volts_to_float*>(module)->Tick();
}

void ug_volts_to_float::Tick() noexcept
{
    // The negated test also catches NaN, which would otherwise stay in the recursive average for
    // good.
    if (!(level_ < kLevelLimit)) level_ = 0.0f;
    if (!(mean_square_ < kLevelLimit)) mean_square_ = 0.0f;
    const UPlug* input = PlugAt(PN_VOLTS_IN);
    const float v = response_ == kVoltsDcFast ? (input ? input->GetSampleValue() : 0.0f) : level_;
    // A NaN input reads as a change each time; it is shown as it is.
    if (!(std::fabs(shown_ - v) < kChange)) {
        static_seen_ = false;
        shown_ = v;
        float out = 0.0f;
        if (response_ <= kDbHeadroom && response_ >= kDbVu) {
            // A level of 1 gives 0 + 10 = 10 dB and 0.1 gives -10 dB. Below 1e-8 the reading is
            // fixed at -150 dB, which keeps zero away from the logarithm.
            out = (v < kSilence ? kSilentDecibels : 20.0f * std::log10(v)) + kDecibelOffset;
            if (response_ == kDbHeadroom) out = -out;
        } else {
            out = v * kVoltsPerUnit;
        }
        float_out_ = out;
        SendPlugValue(sample_clock, PlugAt(PN_FLOAT_OUT));
    }
    // A changed reading has just cleared the flag, so it is still set only if an earlier tick
    // found the input at rest and the reading has held since.
    if (static_seen_) {
        tick_pending_ = false;
        SetProcessFunction(&ug_base::TrySleep);
    } else {
        InstallRun();
        ScheduleCall(sample_clock + static_cast<uint32_t>(period_), &ug_volts_to_float::TickThunk);
    }
    // Done after the sleep test, so at least one more tick follows the one that first finds the
    // input at rest.
    if (!input || input->stream_state != ST_RUN) static_seen_ = true;
}

void ug_volts_to_float::OnPlugStateChange(uint32_t /*time*/, Connector* from, int state) noexcept
{
    Wake();
    if (!from) return;
    if (from->to == PlugAt(PN_RESPONSE)) {
        SetUpResponse();
        if (!tick_pending_) return;
        InstallRun();
        return;
    }
    if (from->to == PlugAt(PN_UPDATE_RATE)) {
        SetPeriod();
        return;
    }
    if (from->to != PlugAt(PN_VOLTS_IN) || (state != ST_STATIC && state != ST_RUN)) return;
    InstallRun();
    // A pending tick carries on by itself; booking another would start a second chain.
    if (!tick_pending_) {
        tick_pending_ = true;
        ScheduleCall(sample_clock + static_cast<uint32_t>(period_), &ug_volts_to_float::TickThunk);
    }
    static_seen_ = false;
}
