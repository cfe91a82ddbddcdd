#pragma once
#include <cstdint>

#include "engine/ug_control.h"

// "List Entry": the audio side of a panel list choice. The chosen index
// arrives from patch memory on "patchValue" and leaves as a value on
// "Choice"; the module sleeps between choices.
class ug_combobox : public ug_control {
public:
    enum Pin {
        PN_CHOICE = 6,
        PN_APPEARANCE = 7,
        PN_SHOW_TITLE = 8,
        PN_PATCH_VALUE = 9,
        PN_PATCH_VALUE_GUI = 10,   // panel side only
        PN_HINT = 11,              // panel side only
    };

    ug_combobox();
    static ug_base* CreateInstance() { return new ug_combobox(); }
    ug_base* Create() override { return new ug_combobox(); }
    const char* GetClassName() const override { return "ug_combobox"; }

    void OnPlugStateChange(uint32_t time, Connector* from, int state) override;
    void ListPins(PinList& pins) override;
    void Open() override;

private:
    int16_t patch_value_ = 0;
    int16_t choice_ = 0;
};
