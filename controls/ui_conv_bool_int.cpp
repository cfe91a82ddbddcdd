/*
 * Couples a bool pin and an int pin through one update delegate per direction; an int of 5 makes
 * the bool true, while BoolToInt writes just 1 or 0.
 */
#include "controls/ui_conv_bool_int.h"

ui_conv_bool_int::ui_conv_bool_int()
{
    bool_.Register(this, PN_BOOL, new GuiPinUpdateDelegate_A<ui_conv_bool_int>(this, &ui_conv_bool_int::BoolToInt));
    int_.Register(this, PN_INT, new GuiPinUpdateDelegate_A<ui_conv_bool_int>(this, &ui_conv_bool_int::IntToBool));
}

void ui_conv_bool_int::BoolToInt()
{
    int_.SetValueNoHook(bool_.GetValue() ? 1 : 0);
}

void ui_conv_bool_int::IntToBool()
{
    bool_.SetValue(int_.GetValue() != 0);
}
