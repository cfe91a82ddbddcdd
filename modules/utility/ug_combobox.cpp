#include "modules/utility/ug_combobox.h"

#include "engine/UPlug.h"

ug_combobox::ug_combobox()
{
    flags |= UGF_NEVER_SUSPEND;
}

void ug_combobox::Open()
{
    ug_base::Open();
    SetProcessFunction(&ug_base::TrySleep);
}

void ug_combobox::OnPlugStateChange(uint32_t /*time*/, Connector* from, int /*state*/) noexcept
{
    if (!from || from->to != PlugAt(PN_PATCH_VALUE)) return;
    // Sent on every arrival, the same choice again included.
    choice_ = patch_value_;
    SendPlugValue(sample_clock, PlugAt(PN_CHOICE));
}
