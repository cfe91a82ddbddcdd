#include "modules/utility/ug_combobox.h"

#include "engine/UPlug.h"

ug_combobox::ug_combobox()
{
    flags |= UGF_NEVER_SUSPEND;
}

void ug_combobox::ListPins(PinList& pins)
{
    ug_control::ListPins(pins);
    pins.push_back({u"Choice", DR_OUT, DT_ENUM, u"", u"", IO_AUTO_CONFIGURE_PARAMETER,
                    u"Connect this to any input needing a list of values", &choice_});
    pins.push_back({u"Appearance", DR_IN, DT_ENUM, u"0",
                    u"Combo Box=0, LED Stack, Labeled LED Stack, Selector, Button Stack, Rotary Switch, "
                    u"Rotary (No Text), Up/Down Select",
                    IO_MINIMISED, u"Sets the appearance of the control", nullptr});
    pins.push_back({u"Show Title On Panel", DR_IN, DT_BOOL, u"1", u"", IO_MINIMISED,
                    u"Leaves control's title blank on Control Panel", nullptr});
    pins.push_back({u"patchValue", DR_IN, DT_ENUM, u"0", u"", IO_PATCH_STORE | IO_PRIVATE, u"", &patch_value_});
    pins.push_back({u"patchValue", DR_OUT, DT_ENUM, u"", u"", IO_PATCH_STORE | IO_PRIVATE | IO_UI_COMMUNICATION, u"",
                    nullptr});
    pins.push_back({u"Hint", DR_OUT, DT_TEXT, u"", u"", IO_MINIMISED | IO_UI_COMMUNICATION, u"", nullptr});
}

void ug_combobox::Open()
{
    ug_base::Open();
    SetProcessFunction(&ug_base::TrySleep);
}

void ug_combobox::OnPlugStateChange(uint32_t /*time*/, Connector* from, int /*state*/)
{
    if (!from || from->to != PlugAt(PN_PATCH_VALUE)) return;
    // Sent on every arrival, the same choice again included.
    choice_ = patch_value_;
    SendPlugValue(sample_clock, GetPlug(PN_CHOICE));
}
