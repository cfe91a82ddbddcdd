/*
 * Sends the input of each voice's module copy to the one output that matches the copy's place in
 * the clone chain. Open works out that place and caches the output; state changes and the copy
 * routines then touch only this output.
 */
#include "modules/utility/ug_voice_splitter.h"

#include <algorithm>

#include "engine/static_countdown.h"

void ug_voice_splitter::Open()
{
    ug_base::Open();
    position_ = 0;
    // Counts the clones ahead of this one: the third copy gets position 2 and so pin 3.
    for (const ug_base* m = clone_source; m && m != this; m = m->next_clone) ++position_;
    SetProcessFunction(&ug_base::TrySleep);
    own_output_ = nullptr;
    own_buffer_ = nullptr;
    own_index_ = -2;
    if (position_ < GetPlugCount() - PN_FIRST_OUTPUT) {
        own_index_ = position_ + PN_FIRST_OUTPUT;
        own_output_ = GetPlug(own_index_);
        own_buffer_ = own_output_->GetSamplePointer();
    }
}

void ug_voice_splitter::OnPlugStateChange(uint32_t time, Connector* /*from*/, int state) noexcept
{
    // A voice without an output keeps the TrySleep routine set in Open.
    if (!own_output_) return;
    own_output_->TransmitState(time, state);
    FollowStreamState(*this, state, &ug_voice_splitter::Copy, &ug_voice_splitter::CopyThenSleep);
}

void ug_voice_splitter::Copy(int offset, int count) noexcept
{
    if (!own_buffer_) return;
    // An unbound input is written as silence, so the block holds no stale samples.
    if (input_)
        std::copy_n(input_ + offset, count, own_buffer_ + offset);
    else
        std::fill_n(own_buffer_ + offset, count, 0.0f);
}

void ug_voice_splitter::CopyThenSleep(int offset, int count) noexcept
{
    Copy(offset, count);
    CountDownToSleep(*this, count);
}
