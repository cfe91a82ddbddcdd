/*
 * Feeds the host's input channels into the graph, one audio pin per channel. Open records each
 * pin's own block and its receivers' buffer slots, and Close points those slots back at the pins'
 * blocks. SetHostBuffers has to come before each host block, because it restarts the read position
 * that Copy moves on sub-block by sub-block. For each sub-block Copy either aims the slots
 * straight into the host's buffers or has CopyPin bring the samples into the pin's own block.
 */
#include "engine/ug_vst_in.h"

#include <algorithm>
#include <cstddef>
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
    read_ = 0;
    master_ = AudioMaster();
    block_ = static_cast<uint32_t>(std::max(GetBlockSize(), 1));
    for (int i = 0; i < n; ++i) {
        UPlug* p = GetPlug(PN_FIRST_AUDIO + i);
        AudioPin& pin = pins_[static_cast<size_t>(i)];
        pin.own = p->GetSamplePointer();
        pin.first_slot = static_cast<uint32_t>(slots_.size());
        // One unsuitable receiver turns the whole pin back to copying. If pin 0 left 3 slots and
        // the second receiver of pin 1 fails the test, slots_ grows to 4, is cut back to 3, and
        // pin 1 ends with a slot_count of 0.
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
    // Filled per host block on the audio thread: never beyond these.
    in_place_.clear();
    in_place_.reserve(slots_.size());
    copied_.clear();
    copied_.reserve(static_cast<size_t>(n));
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
    read_ = 0;
    host_frames_ = 0;
}

void ug_vst_in::SetHostBuffers(float* const* buffers, int count, int frames, float* const* outputs,
                               int output_count) noexcept
{
    AssignHostBuffers(host_, buffers, count);
    read_ = 0;
    // A host that processes in place (or overlaps the buffers otherwise) has
    // its input overwritten by the output module while other modules may
    // still read it in the same sub-block: those blocks are copied.
    const bool overlap = buffers && outputs && count > 0 && output_count > 0 &&
                         BuffersOverlap(buffers, count, outputs, output_count, frames);
    host_frames_ = overlap ? 0 : std::max(frames, 0);
    in_place_.clear();
    copied_.clear();
    // The lists stay empty here, which is harmless: with host_frames_ at 0, Copy takes the branch
    // that copies every pin.
    if (host_frames_ == 0) return;
    for (size_t i = 0; i < pins_.size(); ++i) {
        const AudioPin& pin = pins_[i];
        if (!pin.own) continue;
        // Without a host buffer the pin must deliver zeros, and those can only come from its own
        // block.
        if (!host_[i] || pin.slot_count == 0) {
            copied_.push_back(static_cast<uint32_t>(i));
            continue;
        }
        for (uint32_t k = 0; k < pin.slot_count; ++k) in_place_.push_back({slots_[pin.first_slot + k], host_[i]});
    }
}

// Both ends must fit. With a host block of 256 frames from 1000 and block_ at 64, a sub-block at
// 1192 ends at 1256 and qualifies; one at 1224 would end at 1288 and is copied.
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
    if (SubBlockInHostBlock()) {
        // Each receiver reads its host buffer where this sub-block lies in it.
        const std::ptrdiff_t shift = static_cast<std::ptrdiff_t>(read_) - offset;
        // Receivers add the offset themselves, so it is taken off beforehand: with read_ at 80 and
        // offset 16 the slot gets host + 64, and sample 16 of the block is host sample 80.
        for (const InPlace& r : in_place_) *r.slot = const_cast<float*>(r.host + shift);  // read only
        for (const uint32_t i : copied_) CopyPin(i, offset, count);
    } else {
        for (size_t i = 0; i < pins_.size(); ++i) CopyPin(i, offset, count);
    }
    // Counted in both branches, so a change between reading in place and copying within one host
    // block loses no sample.
    read_ += static_cast<size_t>(count);
}

void ug_vst_in::CopyPin(size_t i, int offset, int count) noexcept
{
    float* const own = pins_[i].own;
    if (!own) return;
    // An earlier sub-block may have left the slots on a host buffer; without this the receivers
    // would miss what is written below.
    PointReceivers(i, own);
    if (const float* in = host_[i])
        std::copy_n(in + read_, count, own + offset);
    else
        std::fill_n(own + offset, count, 0.0f);
}
