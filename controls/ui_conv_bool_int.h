#pragma once
// A bool shown as an int (1 or 0) and back (any value but 0 is true).
// GUI thread only.
#include "controls/GuiObjectNonVisibleBase.h"
#include "parameters/GuiPinTypes.h"

class ui_conv_bool_int : public GuiObjectNonVisibleBase {
public:
    enum Pin { PN_BOOL, PN_INT };

    ui_conv_bool_int();

    GuiPinIn<bool>& Bool() { return bool_; }
    GuiPinOut<int32_t>& Int() { return int_; }

private:
    void BoolToInt();
    void IntToBool();

    GuiPinIn<bool> bool_;
    GuiPinOut<int32_t> int_;
};
