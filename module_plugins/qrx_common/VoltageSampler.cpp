/*
 * Gathers input samples in a swappable sub-process and turns them into a report at timed
 * intervals. OnPlugStateChange picks the sub-process for the method and the input's state; on a
 * streaming input it also starts Report, which reschedules itself every period_ samples while
 * idle_ is false. A static input is reported at once, and the static sub-processes then set idle_
 * and put the module to sleep.
 */
#include "module_plugins/qrx_common/VoltageSampler.h"

#include <cmath>

namespace qrx {

using namespace vn::sdk;

namespace {
constexpr float kLowestRate = 0.0001f;
constexpr float kHighestRate = 500.0f;
// A rate above the highest falls back to this, not to the highest.
constexpr float kFallbackRate = 100.0f;
constexpr float kReportScale = 10.0f;
}  // namespace

void VoltageSampler::Open()
{
    SetSubProcess<&VoltageSampler::End>();
    VNModule_base::Open();
    value_ = report_ = first_ = last_ = sum_ = 0.0f;
    count_ = countdown_ = 0;
    idle_ = true;
    sample_rate_ = SampleRate();
    // The engine reports only inputs away from their defaults: the rate the
    // pin holds now (its default unless the project set one) is in force.
    ClampRate();
    period_ = Period(rate_);
}

// Clamps the pin's own variable in place. Must run before Period, which divides by the rate and
// has no check for zero.
void VoltageSampler::ClampRate()
{
    if (!(rate_ >= kLowestRate)) rate_ = kLowestRate;  // NaN too
    if (rate_ > kHighestRate) rate_ = kFallbackRate;
}

// At least one sample: a report never schedules itself at its own clock.
int32_t VoltageSampler::Period(float rate) const
{
    // The fraction is dropped: 44100 samples per second at 40 Hz is 1102.5, so 1102 samples.
    const double samples = static_cast<double>(sample_rate_) / rate;
    return samples >= 1.0 && samples < 2147483647.0 ? static_cast<int32_t>(samples) : 1;
}

// Takes one sample, then hands over to Nothing, so first_ holds until Report installs this again
// for the next interval.
int32_t VoltageSampler::StartFirst(int32_t offset, int32_t)
{
    if (volts_) first_ = volts_[offset];
    SetSubProcess<&VoltageSampler::Nothing>();
    return 0;
}

int32_t VoltageSampler::End(int32_t offset, int32_t frames)
{
    // Each call overwrites last_, so the latest before the report counts. Zero frames would index
    // before offset.
    if (volts_ && frames > 0) last_ = volts_[offset + frames - 1];
    return 0;
}

int32_t VoltageSampler::StartEndFirst(int32_t offset, int32_t frames)
{
    if (volts_) first_ = volts_[offset];
    // Sets last_ as well, so a report due before the next call still pairs two samples of the same
    // interval.
    End(offset, frames);
    SetSubProcess<&VoltageSampler::End>();
    return 0;
}

int32_t VoltageSampler::All(int32_t offset, int32_t frames)
{
    if (!volts_) return 0;
    for (int32_t i = 0; i < frames; ++i) sum_ += volts_[offset + i];
    count_ += frames;
    return 0;
}

int32_t VoltageSampler::StaticStart(int32_t, int32_t)
{
    idle_ = true;
    Sleep();
    return 0;
}

int32_t VoltageSampler::StaticEnd(int32_t offset, int32_t frames)
{
    End(offset, frames);
    CountDown(frames);
    return 0;
}

int32_t VoltageSampler::StaticAll(int32_t offset, int32_t frames)
{
    All(offset, frames);
    CountDown(frames);
    return 0;
}

// Counts down the one block set in OnPlugStateChange, which may arrive in pieces: 96 frames as 64
// and 32 leave 32, then 0. Setting idle_ makes a Report still pending the last of its chain.
void VoltageSampler::CountDown(int32_t frames)
{
    countdown_ -= frames;
    if (countdown_ > 0) return;
    idle_ = true;
    Sleep();
}

void VoltageSampler::Report()
{
    switch (method_) {
    case kStart:
        value_ = first_ * kReportScale;
        SetSubProcess<&VoltageSampler::StartFirst>();
        break;
    case kEnd:
        value_ = last_ * kReportScale;
        break;
    case kStartEnd:
        // Mean of the two times ten: 0.2 and 0.4 give 3.
        value_ = (first_ + last_) * (kReportScale / 2);
        SetSubProcess<&VoltageSampler::StartEndFirst>();
        break;
    case kAll:
        // With nothing gathered the previous value_ is repeated instead of dividing by zero.
        if (count_ != 0) value_ = sum_ * kReportScale / static_cast<float>(count_);
        break;
    default:
        break;
    }
    report_ = value_;
    if (VNPin* out = GetPin(PN_REPORT)) out->TransmitStatusChange(SampleClock(), ST_STATIC);
    count_ = 0;
    sum_ = 0.0f;
    if (!idle_)
        RunAt<&VoltageSampler::Report>(SampleClock() + period_);
    else
        Sleep();
}

void VoltageSampler::ChooseRunning()
{
    switch (method_) {
    case kStart:
        SetSubProcess<&VoltageSampler::StartFirst>();
        break;
    case kStartEnd:
        SetSubProcess<&VoltageSampler::StartEndFirst>();
        break;
    case kAll:
        SetSubProcess<&VoltageSampler::All>();
        break;
    // A method outside the enum also gathers like kEnd, though Report then leaves value_
    // unchanged.
    default:
        SetSubProcess<&VoltageSampler::End>();
        break;
    }
}

void VoltageSampler::ChooseStatic()
{
    switch (method_) {
    case kStart:
        SetSubProcess<&VoltageSampler::StaticStart>();
        break;
    case kAll:
        SetSubProcess<&VoltageSampler::StaticAll>();
        break;
    default:
        SetSubProcess<&VoltageSampler::StaticEnd>();
        break;
    }
}

void VoltageSampler::OnPlugStateChange(VNPin* pin)
{
    switch (pin->index) {
    case PN_VOLTS:
    case PN_METHOD: {
        // Samples gathered before the change must not enter the next mean.
        sum_ = 0.0f;
        count_ = 0;
        VNPin* volts = GetPin(PN_VOLTS);
        if (volts && volts->status == ST_RUN) {
            ChooseRunning();
            // When idle_ is false a Report is already due and will reschedule itself; another
            // would start a second chain. The first waits one block so that there are samples to
            // report.
            if (idle_) {
                RunAt<&VoltageSampler::Report>(SampleClock() + BlockSize());
                if (VNPin* panel = GetPin(PN_PANEL_OUTPUT)) panel->TransmitStatusChange(SampleClock(), ST_STATIC);
            }
            idle_ = false;
        } else {
            value_ = (volts ? volts->GetValue() : 0.0f) * kReportScale;
            report_ = value_;
            if (VNPin* out = GetPin(PN_REPORT)) out->TransmitStatusChange(SampleClock(), ST_STATIC);
            // idle_ stays as it is until the countdown ends, so a stream that resumes within the
            // block carries on with the running chain.
            countdown_ = BlockSize();
            ChooseStatic();
        }
        break;
    }
    case PN_RATE:
        ClampRate();
        // A Report already scheduled keeps its time; the new period counts from the one after it.
        period_ = Period(rate_);
        break;
    default:
        break;
    }
}

}  // namespace qrx
