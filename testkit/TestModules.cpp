#include "testkit/TestModules.h"

#include <algorithm>

void ug_test_gain::SubProcess(int offset, int count) noexcept
{
    float* out = output_ + offset;
    if (!input_) {
        std::fill_n(out, count, 0.0f);
        return;
    }
    const float* in = input_ + offset;
    for (int i = 0; i < count; ++i) out[i] = in[i] * gain_;
}

void ug_test_probe::OnPlugStateChange(uint32_t, Connector* from, int state) noexcept
{
    log.push_back({'s', from->to->index, state, sample_clock});
}

void ug_test_probe::HandleUiNotify(int code, int v) noexcept
{
    value_at_notify = value2;
    log.push_back({'n', code, v, sample_clock});
}

void ug_test_probe::HandleEvent(VarnolaEvent* e) noexcept
{
    if (e->event_type != UET_OPEN_MARKER && e->event_type != UET_UI_NOTIFY && !e->IsPinEvent())
        log.push_back({'e', e->event_type, 0, sample_clock});
    ug_base::HandleEvent(e);
}

void ug_test_probe::Record(int offset, int count) noexcept
{
    log.push_back({'p', offset, count, sample_clock});
}

void ug_signal_source::Open()
{
    ug_base::Open();
    TransmitPinState(PN_OUT, sample_clock, streaming_ ? ST_RUN : ST_STATIC);
}

void ug_signal_source::Generate(int offset, int count) noexcept
{
    if (!out_) return;
    if (table_ && table_length_ > 0) {
        for (int i = 0; i < count; ++i)
            out_[offset + i] = table_[(sample_clock + static_cast<uint32_t>(i)) % table_length_];
        return;
    }
    for (int i = 0; i < count; ++i)
        out_[offset + i] = signal_ ? signal_(context_, input_, sample_clock + static_cast<uint32_t>(i)) : 0.0f;
}

void ug_signal_recorder::Record(int offset, int count) noexcept
{
    for (int i = 0; i < count && samples.size() < capacity_; ++i) samples.push_back(in_ ? in_[offset + i] : 0.0f);
}
