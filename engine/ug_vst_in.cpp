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
    pins_.assign(static_cast<size_t>(n), {});
    slots_.clear();
    host_frames_ = 0;
    master_ = AudioMaster();
    block_ = static_cast<uint32_t>(std::max(GetBlockSize(), 1));
    for (int i = 0; i < n; ++i) {
        UPlug* p = GetPlug(PN_FIRST_AUDIO + i);
        AudioPin& pin = pins_[static_cast<size_t>(i)];
        pin.own = p->GetSamplePointer();
        pin.first_slot = static_cast<uint32_t>(slots_.size());
        for (const Connector* c : p->connectors) {
            const UPlug* to = c->to;
            if (!to || !to->buffer_slot || !to->owner || !(to->owner->flags & UGF_READS_INPUT_IN_CALL)) {
                slots_.resize(pin.first_slot);
                break;
            }
            slots_.push_back(to->buffer_slot);
        }
        pin.slot_count = static_cast<uint32_t>(slots_.size()) - pin.first_slot;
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
    for (size_t i = 0; i < pins_.size(); ++i) PointReceivers(i, pins_[i].own);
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
    const AudioPin& pin = pins_[i];
    float** const* slot = slots_.data() + pin.first_slot;
    for (uint32_t k = 0; k < pin.slot_count; ++k) *slot[k] = const_cast<float*>(samples);
}

void ug_vst_in::Copy(int offset, int count) noexcept
{
    // Decided alike for every call of one sub-block in one host block.
    const bool direct = SubBlockInHostBlock();
    // Locals, as the slot writes below may alias any member.
    const float** const host = host_.data();
    const AudioPin* const pins = pins_.data();
    float** const* const slots = slots_.data();
    const size_t n = host_.size();
    for (size_t i = 0; i < n; ++i) {
        const AudioPin pin = pins[i];
        if (!pin.own) continue;
        const float* in = host[i];
        const bool read_host = in && direct && pin.slot_count;
        const float* pointed = read_host ? in - offset : pin.own;
        for (uint32_t k = 0; k < pin.slot_count; ++k) *slots[pin.first_slot + k] = const_cast<float*>(pointed);
        if (read_host) {
            host[i] = in + count;
        } else if (in) {
            std::copy_n(in, count, pin.own + offset);
            host[i] = in + count;
        } else {
            std::fill_n(pin.own + offset, count, 0.0f);
        }
    }
}
