#include "engine/ug_vst_out.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/EngineHost.h"
#include "engine/HostBuffers.h"
#include "engine/SampleClock.h"
#include "engine/VnAudioMaster.h"

ug_vst_out::ug_vst_out()
{
    flags |= UGF_BARRIER;
    fifo_.Init(kMidiFifoBytes);
}

int ug_vst_out::CalcServicePeriod(float sample_rate, int block_size) noexcept
{
    if (block_size < 1) block_size = 1;
    const double rate = std::isfinite(sample_rate) && sample_rate > 0.0f ? std::trunc(sample_rate) : 0.0;
    // A host's absurd rate must not overflow the period: at most INT_MAX samples.
    const double blocks = std::trunc(rate / (static_cast<double>(block_size) * 100.0));
    const double most = std::floor(static_cast<double>(INT_MAX) / block_size);
    return static_cast<int>(std::clamp(blocks, 1.0, most)) * block_size;
}

void ug_vst_out::Open()
{
    if (EngineHost* host = AudioMaster()->GetHost()) host->SetOutputModule(this);
    ug_base::Open();
    const int n = std::max(AudioPinCount(), 0);
    host_.assign(static_cast<size_t>(n), nullptr);
    inputs_.assign(static_cast<size_t>(n), nullptr);
    direct_.assign(static_cast<size_t>(n), {});
    for (int i = 0; i < n; ++i) {
        const UPlug* in = GetPlug(PN_FIRST_AUDIO + i);
        inputs_[static_cast<size_t>(i)] = in->GetSamplePointer();
        if (in->connectors.size() != 1) continue;
        const UPlug* from = in->connectors.front()->from;
        if (!from || !from->buffer_slot || !from->owner || from->connectors.size() != 1) continue;
        const ug_base* source = from->owner;
        if (!(source->flags & UGF_WRITES_OUTPUT_IN_CALL) || (source->flags & UGF_POLYPHONIC)) continue;
        direct_[static_cast<size_t>(i)] = {from->buffer_slot, from->GetSamplePointer(), source, in};
    }
    copying_ = false;
    direct_block_ = false;
    layout_.Forget();
    master_ = AudioMaster();
    block_ = static_cast<uint32_t>(std::max(GetBlockSize(), 1));
    StartQueueService();
    if (n > 0)
        SetProcessFunction(&ug_vst_out::Choose);
    else
        SetProcessFunction(&ug_base::ProcessNothing);
}

void ug_vst_out::Close()
{
    RestoreSources();
    direct_block_ = false;
    copying_ = false;
    if (EngineHost* host = AudioMaster()->GetHost()) host->SetOutputModule(nullptr);
    ug_base::Close();
}

void ug_vst_out::StartQueueService()
{
    service_period_ = CalcServicePeriod(GetSampleRate(), GetBlockSize());
    ServiceQueuesAndRepost();
}

void ug_vst_out::ServiceQueuesAndRepost()
{
    AudioMaster()->ServiceQueues();
    AddEvent(NewEvent(sample_clock + static_cast<uint32_t>(service_period_), UET_SERVICE_QUEUES));
}

void ug_vst_out::HandleEvent(VarnolaEvent* e) noexcept
{
    if (e->event_type == UET_SERVICE_QUEUES) {
        ServiceQueuesAndRepost();
        return;
    }
    if (e->event_type == UET_EVENT_MIDI && e->parm1 == PN_MIDI_IN) {
        // A message that does not fit is lost, and counted for the plug-in to report.
        if (const uint8_t* bytes = e->Data())
            if (!fifo_.Write(e->time_stamp, bytes, e->parm2)) lost_midi_.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    ug_midi_device::HandleEvent(e);
}

void ug_vst_out::SetHostBuffers(float* const* buffers, int count) noexcept
{
    AssignHostBuffers(host_, buffers, count);
    RestoreSources();
    direct_block_ = false;
}

void ug_vst_out::SetHostBuffers(float* const* buffers, int count, int frames, float* const* inputs,
                                int input_count) noexcept
{
    SetHostBuffers(buffers, count);
    // Pointing costs about what copying a sub-block does: only blocks that
    // hold two whole sub-blocks or more are written directly.
    if (!copying_ || frames < 2 * static_cast<int>(block_)) return;
    const uint32_t block = block_;
    const uint32_t position = master_->Position();
    const uint32_t sub_block = master_->SubBlockStart();
    const bool at_sub_block = position == sub_block || position == sub_block + block;
    host_end_ = position + static_cast<uint32_t>(frames);
    if (!ClockAtOrBefore((at_sub_block ? position : sub_block + block) + 2 * block, host_end_)) return;
    if (!layout_.Same(buffers, count, inputs, input_count, frames)) {
        // A source may run before the input module has read what it would
        // overwrite, and two pins on one buffer must keep their order: such
        // buffers are copied.
        const bool apart = !(inputs && input_count > 0 && BuffersOverlap(buffers, count, inputs, input_count, frames));
        layout_direct_ = false;
        for (size_t i = 0; i < direct_.size(); ++i) {
            DirectSource& d = direct_[i];
            d.eligible = apart && d.slot && host_[i];
            for (size_t j = 0; d.eligible && j < host_.size(); ++j)
                if (j != i && BuffersOverlap(&host_[i], 1, &host_[j], 1, frames)) d.eligible = false;
            layout_direct_ = layout_direct_ || d.eligible;
        }
    }
    direct_block_ = layout_direct_;
    if (direct_block_) PointSources(position, at_sub_block);
}

void ug_vst_out::PointSources(uint32_t start, bool at_sub_block) noexcept
{
    const bool whole = at_sub_block && ClockAtOrBefore(start + block_, host_end_);
    for (size_t i = 0; i < direct_.size(); ++i) {
        DirectSource& d = direct_[i];
        if (!d.slot) continue;
        // A streaming source writes every sample of the next sub-block,
        // wherever its slot points: a settling one keeps writing for a block
        // after it settles, and only then sleeps.
        const bool streaming = d.input->stream_state == ST_RUN && !d.module->idle && !(d.module->flags & UGF_SUSPENDED);
        const bool point = whole && d.eligible && streaming;
        // One that settled may sleep before it has written its own block
        // again: that block gets the sub-block it wrote into the host's.
        if (d.pointed && !point && !streaming) std::copy_n(*d.slot, block_, d.own);
        *d.slot = point ? host_[i] : d.own;
        d.pointed = point;
    }
}

void ug_vst_out::RestoreSources() noexcept
{
    // Nothing has run since they were pointed: their own blocks still hold
    // what they wrote last.
    for (DirectSource& d : direct_) {
        if (d.pointed) *d.slot = d.own;
        d.pointed = false;
    }
}

void ug_vst_out::Choose(int offset, int count) noexcept
{
    EngineHost* host = AudioMaster()->GetHost();
    if (!host || host->IsReplacing()) {
        copying_ = true;
        SetProcessFunction(&ug_vst_out::Copy);
        Copy(offset, count);
    } else {
        SetProcessFunction(&ug_vst_out::Add);
        Add(offset, count);
    }
}

void ug_vst_out::Copy(int offset, int count) noexcept
{
    if (!direct_block_) {
        CopyPins<false>(offset, count);
        return;
    }
    CopyPins<true>(offset, count);
    const uint32_t end = sample_clock + static_cast<uint32_t>(count);
    if (end == master_->RunEnd()) PointSources(end, end == master_->SubBlockStart() + block_);
}

template <bool kDirect>
void ug_vst_out::CopyPins(int offset, int count) noexcept
{
    for (size_t i = 0; i < host_.size(); ++i) {
        float* out = host_[i];
        if (!out) continue;
        host_[i] = out + count;
        if constexpr (kDirect)
            if (direct_[i].pointed) continue;  // its source wrote them
        if (const float* in = inputs_[i])
            std::copy_n(in + offset, count, out);
        else
            std::fill_n(out, count, 0.0f);
    }
}

void ug_vst_out::Add(int offset, int count) noexcept
{
    for (size_t i = 0; i < host_.size(); ++i) {
        float* out = host_[i];
        if (!out) continue;
        if (const float* in = inputs_[i]) {
            in += offset;
            for (int k = 0; k < count; ++k) out[k] += in[k];
        }
        host_[i] = out + count;
    }
}
