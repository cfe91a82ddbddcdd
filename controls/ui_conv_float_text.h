#pragma once
// A float shown as text with a number of decimal places (negative: chosen
// from the magnitude) and typed text read back. Text that still shows the
// number last shown leaves the source alone, so editing does not round away
// its full precision. Numbers are read and written the same under any
// locale. GUI thread only.
#include "controls/GuiObjectNonVisibleBase.h"
#include "parameters/GuiPinTypes.h"

class ui_conv_float_text : public GuiObjectNonVisibleBase {
public:
    enum Pin { PN_FLOAT, PN_TEXT, PN_DECIMAL_PLACES };

    ui_conv_float_text();

    GuiPinIn<float>& Float() { return float_; }
    GuiPinOut<CString>& Text() { return text_; }
    GuiPinIn<int32_t>& DecimalPlaces() { return places_; }

private:
    void FloatToText();
    void TextToFloat();

    GuiPinIn<float> float_;
    GuiPinOut<CString> text_;
    GuiPinIn<int32_t> places_;
    float shown_ = 0.0f;  // the number the text shows, as read back from it
};
