#include "modules/utility/ug_volt_meter.h"

#include <algorithm>
#include <cmath>

#include "engine/UPlug.h"

namespace {

constexpr float kVoltsPerUnit = 10.0f;
// Each sample moves the average this part of the way to it.
constexpr double kStep = 1.0 / ug_volt_meter::kSpan;

}  // namespace

ug_volt_meter::ug_volt_meter()
{
    flags |= UGF_TAKES_VOICES | UGF_BARRIER;
}

void ug_volt_meter::Open()
{
    ug_base::Open();
    InstallRun();
    shown_ = -1.0f;
    tick_pending_ = true;
    ScheduleCall(sample_clock, &ug_volt_meter::TickThunk);
}

void ug_volt_meter::InstallRun() noexcept
{
    if (mode_ == kAcRms)
        SetProcessFunction(&ug_volt_meter::Measure<true>);
    else
        SetProcessFunction(&ug_volt_meter::Measure<false>);
}

int ug_volt_meter::UpdateRate() noexcept
{
    if (update_rate_ <= 0) update_rate_ = kRegular;
    return update_rate_;
}

// A one-pole average per sample: the same for any block size, and stable
// however long the block (the block form ((1000 - n) x average + sum) /
// 1000 rings above 1000 samples and diverges above 2000).
template <bool kSquares>
void ug_volt_meter::Measure(int offset, int count) noexcept
{
    if (!in_) return;
    double average = average_;
    const float* in = in_ + offset;
    for (int i = 0; i < count; ++i) {
        const double x = in[i];
        average += ((kSquares ? x * x : x) - average) * kStep;
    }
    average_ = average;
}

void ug_volt_meter::TickThunk(ug_base* module) noexcept
{
    static_cast<ug_volt_meter*>(module)->Tick();
}

void ug_volt_meter::Tick() noexcept
{
    // At least a sample, so that a tick never reschedules itself at its own time.
    const int period = std::max(1, static_cast<int>(GetSampleRate()) / UpdateRate());
    const auto average = static_cast<float>(average_);
    bool changed = false;
    if (shown_ != average) {
        if (std::isfinite(shown_) || std::isfinite(average)) {
            shown_ = average;
            patch_value_ = average * kVoltsPerUnit;
            SendPlugValue(sample_clock, PlugAt(PN_PATCH_VALUE));
            changed = true;
        } else {
            average_ = 0.0;
        }
    }
    // A reading that overflowed is shown once, then the average restarts.
    if (!std::isfinite(average_)) average_ = 0.0;
    if (static_seen_ && !changed) {
        tick_pending_ = false;
        SetProcessFunction(&ug_base::TrySleep);
    } else {
        InstallRun();
        ScheduleCall(sample_clock + static_cast<uint32_t>(period), &ug_volt_meter::TickThunk);
    }
    const UPlug* input = PlugAt(PN_SIGNAL_IN);
    if (!input || input->stream_state != ST_RUN) static_seen_ = true;
}

void ug_volt_meter::OnPlugStateChange(uint32_t /*time*/, Connector* from, int state) noexcept
{
    Wake();
    if (!from) return;
    if (from->to == PlugAt(PN_MODE)) {
        InstallRun();
    } else if (state != ST_STATIC && state != ST_RUN) {
        return;
    }
    InstallRun();
    if (!tick_pending_) {
        tick_pending_ = true;
        const auto delay = static_cast<uint32_t>(GetSampleRate() / static_cast<float>(UpdateRate()));
        ScheduleCall(sample_clock + delay, &ug_volt_meter::TickThunk);
    }
    static_seen_ = false;
}
