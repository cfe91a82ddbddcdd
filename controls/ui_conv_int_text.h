#pragma once
// An int shown as text ("%d") and back (leading digits count, text without
// a number reads 0). GUI thread only.
#include "controls/GuiObjectNonVisibleBase.h"
#include "parameters/GuiPinTypes.h"

class ui_conv_int_text : public GuiObjectNonVisibleBase {
public:
    enum Pin { PN_INT, PN_TEXT };

    ui_conv_int_text();

    GuiPinIn<int32_t>& Int() { return int_; }
    GuiPinOut<CString>& Text() { return text_; }

private:
    void IntToText();
    void TextToInt();

    GuiPinIn<int32_t> int_;
    GuiPinOut<CString> text_;
};
