/*
 * Gives tests modules that feed, scale and record audio. Each process function handles count
 * samples from offset in its buffer, and sample_clock is the time of the first of them.
 */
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
    // Logs the receiving pin and the current clock; the time argument is not used.
    log.push_back({'s', from->to->index, state, sample_clock});
}

void ug_test_probe::HandleUiNotify(int code, int v) noexcept
{
    // Keeps value2 as it stood at this moment, so a test can check whether it changed before the
    // notification.
    value_at_notify = value2;
    log.push_back({'n', code, v, sample_clock});
}

void ug_test_probe::HandleEvent(VarnolaEvent* e) noexcept
{
    // Logged before the base class handles the event, so this entry precedes those the handling
    // causes.
    if (e->event_type != UET_OPEN_MARKER && e->event_type != UET_UI_NOTIFY && !e->IsPinEvent())
        log.push_back({'e', e->event_type, 0, sample_clock});
    ug_base::HandleEvent(e);
}

void ug_test_probe::Record(int offset, int count) noexcept
{
    log.push_back({'p', offset, count, sample_clock});
}

ug_test_signal& ug_test_signal::Streaming(std::vector<float> samples)
{
    // Read before the move below empties the vector.
    const int n = static_cast<int>(samples.size());
    script_.push_back({std::move(samples), n, true});
    return *this;
}

ug_test_signal& ug_test_signal::Static(float value, int length)
{
    // At least one sample long, since Play skips a segment of length 0 without announcing it.
    script_.push_back({{value}, std::max(length, 1), false});
    return *this;
}

void ug_test_signal::Open()
{
    ug_base::Open();
    SetProcessFunction(&ug_test_signal::Play);
}

void ug_test_signal::Play(int offset, int count) noexcept
{
    for (int i = offset; i < offset + count; ++i) {
        // A loop, so that empty streamed segments are passed within the same sample.
        while (segment_ < script_.size() && position_ >= script_[segment_].length) {
            ++segment_;
            position_ = 0;
            announced_ = false;
        }
        if (segment_ < script_.size()) {
            const Segment& s = script_[segment_];
            if (!announced_) {
                // With offset 32 and i 40 the change is stamped sample_clock + 8.
                TransmitPinState(PN_OUT, sample_clock + static_cast<uint32_t>(i - offset),
                                 s.streaming ? ST_RUN : ST_STATIC);
                announced_ = true;
            }
            held_ = s.streaming ? s.samples[static_cast<size_t>(position_)] : s.samples.front();
            ++position_;
        } else if (!announced_ && !script_.empty() && script_.back().streaming) {
            // Sent once after a streamed ending; a static ending has already announced this state.
            TransmitPinState(PN_OUT, sample_clock + static_cast<uint32_t>(i - offset), ST_STATIC);
            announced_ = true;
        }
        out_[i] = held_;
    }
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
        // The index follows the clock, so block sizes do not shift the phase: clock 6 in a table
        // of 4 reads entry 2.
        for (int i = 0; i < count; ++i)
            out_[offset + i] = table_[(sample_clock + static_cast<uint32_t>(i)) % table_length_];
        return;
    }
    for (int i = 0; i < count; ++i)
        out_[offset + i] = signal_ ? signal_(context_, input_, sample_clock + static_cast<uint32_t>(i)) : 0.0f;
}

void ug_signal_recorder::Record(int offset, int count) noexcept
{
    // Stopping at capacity_ keeps push_back within the reserved memory. A missing input is
    // recorded as zeros.
    for (int i = 0; i < count && samples.size() < capacity_; ++i) samples.push_back(in_ ? in_[offset + i] : 0.0f);
}
