/*
 * Keeps a running average for each audio input and compares it with the last reported value at
 * fixed intervals, asking for a panel refresh when one has moved. Average runs per block, while
 * CheckLevels is a scheduled call that books its own successor. Once no audio input is running,
 * the checks end and the module sleeps until OnPlugStateChange starts both again.
 */
#include "engine/ug_control_plugs.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/EngineHost.h"
#include "engine/VnAudioMaster.h"
#include "engine/my_msg_que_output_stream.h"

void ug_control_plugs::SetupPlugs()
{
    CreateAllPlugBuffers();
}

void ug_control_plugs::Open()
{
    // At least one sample: a period of 0 would repost the check at the same
    // instant for ever.
    const float rate = GetSampleRate();
    // The range test keeps the cast within int; an unusable rate gives 0 and so a period of 1. At
    // 44100 Hz the period is 4410 samples.
    const int whole = std::isfinite(rate) && rate > 0.0f && rate < 2.0e9f ? static_cast<int>(rate) : 0;
    period_ = std::max(whole / kChecksPerSecond, 1);
    ug_base::Open();
    SetProcessFunction(&ug_control_plugs::Average);
    // Opening again must not add a second meter for the same plug.
    meters_.clear();
    for (int i = 1; i < GetPlugCount(); ++i) {
        UPlug* p = plugs[static_cast<size_t>(i)];
        if (p->IsOutput() || p->datatype != DT_FSAMPLE) continue;
        Meter m;
        m.samples = p->GetSamplePointer();
        m.index = i;
        meters_.push_back(m);
    }
    ScheduleCheck(0);
}

void ug_control_plugs::Average(int offset, int count) noexcept
{
    for (Meter& m : meters_) {
        if (!m.samples) continue;
        // In pieces of at most 1000 samples: the running average weighs the
        // old value by (1000 - count) / 1000, which must not turn negative.
        for (int start = 0; start < count;) {
            const int n = std::min(count - start, 1000);
            float sum = 0.0f;
            const float* s = m.samples + offset + start;
            for (int i = 0; i < n; ++i) sum += s[i];
            // With an average of 0.5 and 64 samples of 1.0, this gives (936 * 0.5 + 64) * 0.001 =
            // 0.532.
            m.average = (static_cast<float>(1000 - n) * m.average + sum) * 0.001f;
            start += n;
        }
    }
}

void ug_control_plugs::ScheduleCheck(uint32_t time)
{
    check_scheduled_ = 1;
    ScheduleCall(time, &ug_control_plugs::CheckLevels);
}

void ug_control_plugs::CheckLevels(ug_base* module)
{
    auto* self = static_cast<ug_control_plugs*>(module);
    bool any = false;
    for (Meter& m : self->meters_) {
        // The last value moves only when a change is reported, so a slow drift adds up until it
        // crosses the threshold.
        if (std::fabs(m.last - m.average) >= 0.00001f) {
            m.last = m.average;
            m.changed = 1;
            any = true;
        }
    }
    if (any) self->RequestGuiRefresh();
    if (self->stop_after_check_) {
        self->check_scheduled_ = 0;
        self->SetProcessFunction(&ug_base::TrySleep);
    } else {
        self->SetProcessFunction(&ug_control_plugs::Average);
        self->ScheduleCheck(self->sample_clock + static_cast<uint32_t>(self->period_));
    }
    // Set after the test above, so one more full period is measured and checked before the module
    // sleeps.
    if (self->all_inputs_static_) self->stop_after_check_ = 1;
}

void ug_control_plugs::OnPlugStateChange(uint32_t /*time*/, Connector* from, int /*state*/) noexcept
{
    UPlug* input = from->to;
    if (input->datatype != DT_FSAMPLE) {
        if (input->datatype == DT_TEXT && input->value_ptr) {
            EngineHost* host = AudioMaster() ? AudioMaster()->GetHost() : nullptr;
            if (host) {
                const auto& text = *input->ValueAs<std::u16string>();
                my_msg_que_output_stream s(host->GetDspToGuiQueue(), handle, "updt");
                s << static_cast<int32_t>(8 + 2 * text.size());
                s << static_cast<int32_t>(input->index);
                s.WriteWString(text);
                s.Send();
            }
        }
        RequestGuiRefresh();
    }
    // Worked out afresh from all audio inputs, because one that still runs is enough to keep the
    // checks going.
    all_inputs_static_ = 1;
    for (size_t i = 1; i < plugs.size(); ++i)
        if (!plugs[i]->IsOutput() && plugs[i]->datatype == DT_FSAMPLE && plugs[i]->stream_state == ST_RUN)
            all_inputs_static_ = 0;
    SetProcessFunction(&ug_control_plugs::Average);
    // Each check books the next, so a second booking here would leave two chains running.
    if (!check_scheduled_) ScheduleCheck(sample_clock + static_cast<uint32_t>(period_));
    stop_after_check_ = 0;
}
