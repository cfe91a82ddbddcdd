/*
 * Passes each new patch text to the output and notifies the receivers; with no audio to process,
 * the module sleeps between events.
 */
#include "modules/utility/ug_text_entry.h"

#include "engine/UPlug.h"

ug_text_entry::ug_text_entry()
{
    patch_value_.reserve(kTextReserve);
    text_out_.reserve(kTextReserve);
}

void ug_text_entry::Open()
{
    ug_base::Open();
    SetProcessFunction(&ug_base::TrySleep);
}

void ug_text_entry::OnPlugStateChange(uint32_t /*time*/, Connector* from, int /*state*/) noexcept
{
    // Events from other pins do not resend the text.
    if (!from || from->to != PlugAt(PN_PATCH_VALUE)) return;
    // Within the reserve the copy does not allocate.
    text_out_.assign(patch_value_);
    SendPlugValue(sample_clock, PlugAt(PN_TEXT_OUT));
}
