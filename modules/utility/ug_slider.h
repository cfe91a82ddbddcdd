#pragma once
#include <cstdint>

#include "engine/ramped_output.h"
#include "engine/ug_control.h"

// "Slider": the audio side of a panel slider, knob or button. Its position
// arrives from patch memory on "patchValue" (volts); "Signal Out" glides to
// it (units of 10 V) and the module sleeps once the new level is held.
class ug_slider : public ug_control {
public:
    enum Pin {
        PN_SIGNAL_OUT = 6,
        PN_LO_VALUE = 7,
        PN_HI_VALUE = 8,
        PN_APPEARANCE = 9,
        PN_SHOW_READOUT = 10,
        PN_SHOW_TITLE = 11,
        PN_PATCH_VALUE = 12,
        PN_PATCH_VALUE_GUI = 13,   // panel side only
        PN_HINT = 14,              // panel side only
    };
    enum Appearance : int16_t {
        AP_NONE = -1,
        AP_PLAIN_SLIDER = 0,
        AP_VERT_SLIDER = 1,
        AP_HORIZ_SLIDER = 2,
        AP_KNOB = 3,
        AP_BUTTON = 4,
        AP_BUTTON_TOGGLE = 5,
        AP_PLAIN_BUTTON = 6,
        AP_SMALL_KNOB = 7,
        AP_SMALL_BUTTON = 8,
        AP_SMALL_BUTTON_TOGGLE = 9,
    };
    // Glide of a push button, in samples.
    static constexpr int kButtonGlide = 4;

    ug_slider();
    static ug_base* CreateInstance() { return new ug_slider(); }
    ug_base* Create() override { return new ug_slider(); }
    const char* GetClassName() const override { return "ug_slider"; }

    void Resume() override;
    void OnPlugStateChange(uint32_t time, Connector* from, int state) override;
    void ListPins(PinList& pins) override;
    void Open() override;

    // Samples over which a change glides for an appearance: short for the
    // push buttons, (integer rate) / 32 for the rest.
    static int GlideLength(int appearance, float sample_rate) noexcept;

private:
    void Ramp(int offset, int count);

    float patch_value_ = 0.0f;   // volts
    float target_ = 0.0f;        // units of 10 V
    float high_value_ = 10.0f;   // panel side only
    float low_value_ = 0.0f;     // panel side only
    int16_t appearance_ = 0;
    ramped_output output_;
};
