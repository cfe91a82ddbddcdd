/*
 * Keeps an int pin and a text pin in step through one update delegate per direction; text is read
 * in base 10, so "12ab" sets 12.
 */
#include "controls/ui_conv_int_text.h"

#include "document/NumberConversion.h"

ui_conv_int_text::ui_conv_int_text()
{
    int_.Register(this, PN_INT, new GuiPinUpdateDelegate_A<ui_conv_int_text>(this, &ui_conv_int_text::IntToText));
    text_.Register(this, PN_TEXT, new GuiPinUpdateDelegate_A<ui_conv_int_text>(this, &ui_conv_int_text::TextToInt));
}

void ui_conv_int_text::IntToText()
{
    text_.SetValueNoHook(IntToString(int_.GetValue()));
}

void ui_conv_int_text::TextToInt()
{
    int_.SetValue(StringToInt(text_.GetValue(), 10));
}
