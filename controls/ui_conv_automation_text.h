#pragma once
// Names an automation identifier (a parameter's controller: its type in the
// top byte, its number in the low 16 bits) for a panel: "<none>",
// "7 - Volume", "RPN 10", "Bender" and so on. The name is on Text(), an
// output the owner connects to directly. GUI thread only.
#include "controls/GuiObjectNonVisibleBase.h"
#include "parameters/GuiPinTypes.h"

class ui_conv_automation_text : public GuiObjectNonVisibleBase {
public:
    enum Pin { PN_AUTOMATION_ID };

    ui_conv_automation_text();

    // The name of an identifier.
    static CString Describe(int32_t automation_id);

    GuiPinIn<int32_t>& Id() { return id_; }
    GuiPinOut<CString>& Text() { return text_; }

private:
    void OnIdChanged();

    GuiPinIn<int32_t> id_;
    GuiPinOut<CString> text_;  // not in the pin map
};
