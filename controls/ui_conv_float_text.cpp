/*
 * Formats a float as text and reads typed text back; a change of the decimal places formats again.
 * Each formatting sets shown_, which the way back compares against.
 */
#include "controls/ui_conv_float_text.h"

#include "document/NumberConversion.h"

ui_conv_float_text::ui_conv_float_text()
{
    using Delegate = GuiPinUpdateDelegate_A<ui_conv_float_text>;
    float_.Register(this, PN_FLOAT, new Delegate(this, &ui_conv_float_text::FloatToText));
    text_.Register(this, PN_TEXT, new Delegate(this, &ui_conv_float_text::TextToFloat));
    places_.Register(this, PN_DECIMAL_PLACES, new Delegate(this, &ui_conv_float_text::FloatToText));
}

void ui_conv_float_text::FloatToText()
{
    text_.SetValueNoHook(FloatToStringAuto(float_.GetValue(), places_.GetValue()));
    // If 0.123456 is shown as "0.12", this holds 0.12, and text still reading 0.12 leaves the
    // source at 0.123456. Both numbers come from the same parse, so the exact comparison works.
    shown_ = static_cast<float>(StringToDouble(text_.GetValue()));
}

void ui_conv_float_text::TextToFloat()
{
    const float typed = static_cast<float>(StringToDouble(text_.GetValue()));
    if (typed == shown_) return;
    float_.SetValue(typed);
}
