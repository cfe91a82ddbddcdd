#include "engine/ug_vst_in.h"

#include <algorithm>
#include <cstdint>

#include "engine/EngineHost.h"
#include "engine/HostBuffers.h"
#include "engine/SampleClock.h"
#include "engine/VnAudioMaster.h"

void ug_vst_in::Open()
{
    if (EngineHost* host = AudioMaster()->GetHost()) host->SetInputModule(this);
    ug_base::Open();
    const int n = std::max(AudioPinCount(), 0);
    host_.assign(static_cast<size_t>(n), nullptr);
    outputs_.assign(static_cast<size_t>(n), nullptr);
    receivers_.assign(static_cast<size_t>(n), {});
    host_frames_ = 0;
    master_ = AudioMaster();
    block_ = static_cast<uint32_t>(std::max(GetBlockSize(), 1));
    for (int i = 0; i < n; ++i) {
        UPlug* p = GetPlug(PN_FIRST_AUDIO + i);
        outputs_[static_cast<size_t>(i)] = p->GetSamplePointer();
        auto& slots = receivers_[static_cast<size_t>(i)];
        for (const Connector* c : p->connectors) {
            const UPlug* to = c->to;
            if (!to || !to->buffer_slot || !to->owner || !(to->owner->flags & UGF_READS_INPUT_IN_CALL)) {
                slots.clear();
                break;
            }
            slots.push_back(to->buffer_slot);
        }
        p->TransmitState(sample_clock, ST_RUN);
    }
    if (n > 0)
        SetProcessFunction(&ug_vst_in::Copy);
    else
        SetProcessFunction(&ug_base::TrySleep);
}

void ug_vst_in::Close()
{
    if (EngineHost* host = AudioMaster()->GetHost()) host->SetInputModule(nullptr);
    // The receivers keep no pointer into a host buffer once the engine stops.
    for (size_t i = 0; i < receivers_.size(); ++i) PointReceivers(i, outputs_[i]);
    host_frames_ = 0;
    ug_base::Close();
}

void ug_vst_in::SetHostBuffers(float* const* buffers, int count) noexcept
{
    AssignHostBuffers(host_, buffers, count);
    host_frames_ = 0;
}

void ug_vst_in::SetHostBuffers(float* const* buffers, int count, int frames, float* const* outputs,
                               int output_count) noexcept
{
    AssignHostBuffers(host_, buffers, count);
    // A host that processes in place (or overlaps the buffers otherwise) has
    // its input overwritten by the output module while other modules may
    // still read it in the same sub-block: those blocks are copied.
    const bool overlap = buffers && outputs && count > 0 && output_count > 0 &&
                         BuffersOverlap(buffers, count, outputs, output_count, frames);
    host_frames_ = overlap ? 0 : std::max(frames, 0);
}

bool ug_vst_in::SubBlockInHostBlock() const noexcept
{
    if (host_frames_ <= 0) return false;
    const uint32_t start = master_->SubBlockStart();
    const uint32_t host_start = master_->HostBlockStart();
    return ClockAtOrBefore(host_start, start) &&
           ClockAtOrBefore(start + block_, host_start + static_cast<uint32_t>(host_frames_));
}

void ug_vst_in::PointReceivers(size_t i, const float* samples) noexcept
{
    // The receivers only read through the slot.
    for (float** slot : receivers_[i]) *slot = const_cast<float*>(samples);
}

void ug_vst_in::Copy(int offset, int count) noexcept
{
    // Decided alike for every call of one sub-block in one host block.
    const bool direct = SubBlockInHostBlock();
    for (size_t i = 0; i < host_.size(); ++i) {
        float* out = outputs_[i];
        if (!out) continue;
        const float* in = host_[i];
        if (in && direct && !receivers_[i].empty()) {
            PointReceivers(i, in - offset);
            host_[i] = in + count;
            continue;
        }
        PointReceivers(i, out);
        if (in) {
            std::copy_n(in, count, out + offset);
            host_[i] = in + count;
        } else {
            std::fill_n(out + offset, count, 0.0f);
        }
    }
}
