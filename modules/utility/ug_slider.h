#pragma once
#include <cstdint>

#include "engine/ramped_output.h"
#include "engine/ug_control.h"
#include "engine/ug_module.h"
#include "modules/utility/PanelControlPins.h"
#include "registry/ModuleTypeRecord.h"

// "Slider": the audio side of a panel slider, knob or button. Its position
// arrives from patch memory on "patchValue" (volts); "Signal Out" glides to
// it (units of 10 V) and the module sleeps once the new level is held.
class ug_slider : public ug_module<ug_slider, ug_control> {
public:
    enum Pin {
        PN_SIGNAL_OUT = ug_control::PN_COUNT,
        PN_LO_VALUE,
        PN_HI_VALUE,
        PN_APPEARANCE,
        PN_SHOW_READOUT,
        PN_SHOW_TITLE,
        PN_PATCH_VALUE,
        PN_PATCH_VALUE_GUI,  // panel side only
        PN_HINT,             // panel side only
        PN_COUNT
    };
    static constexpr const char* kClassName = "ug_slider";
    static constexpr auto Pins()
    {
        using M = ug_slider;
        return JoinPins(
            BasePins<M>(),
            std::array{
                ModulePin<M>{PN_SIGNAL_OUT,
                             {.name = u"Signal Out",
                              .direction = DR_OUT,
                              .datatype = DT_FSAMPLE,
                              .flags = IO_AUTO_CONFIGURE_PARAMETER}},
                ModulePin<M>{PN_LO_VALUE,
                             {.name = u"Lo Value", .datatype = DT_FLOAT, .default_text = u"0", .flags = IO_PRIVATE},
                             &M::low_value_},
                ModulePin<M>{PN_HI_VALUE,
                             {.name = u"Hi Value", .datatype = DT_FLOAT, .default_text = u"10", .flags = IO_PRIVATE},
                             &M::high_value_},
                ModulePin<M>{PN_APPEARANCE,
                             {.name = u"Appearance",
                              .datatype = DT_ENUM,
                              .default_text = u"1",
                              .enum_list = u"None=-1,Plain Slider, Vert Slider, Horiz Slider, Knob, Button, Button "
                                           u"(toggle),Plain Button, Small Knob, Small Button, Small Button (Toggle)",
                              .flags = IO_MINIMISED,
                              .notes = u"Sets the appearance of the control"},
                             &M::appearance_},
                ModulePin<M>{PN_SHOW_READOUT,
                             {.name = u"Show Readout",
                              .datatype = DT_BOOL,
                              .default_text = u"1",
                              .flags = IO_MINIMISED,
                              .notes = u"Adds text readout of value"}},
                ShowTitleIn<M>(PN_SHOW_TITLE),
                PatchValueIn<M>(PN_PATCH_VALUE, DT_FLOAT, &M::patch_value_),
                PatchValueToPanel<M>(PN_PATCH_VALUE_GUI, DT_FLOAT),
                HintToPanel<M>(PN_HINT),
            });
    }
    static constexpr ModuleTypeRecord kType{u"Slider", NAME_SLIDER, GROUP_CONTROLS, MI_PANEL_GUI | MI_STRUCTURE_VIEW,
                                            &CreateInstance};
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

    void Resume() noexcept override;
    void OnPlugStateChange(uint32_t time, Connector* from, int state) noexcept override;
    void Open() override;

    // Samples over which a change glides for an appearance: short for the
    // push buttons, (integer rate) / 32 for the rest.
    static int GlideLength(int appearance, float sample_rate) noexcept;

private:
    void Ramp(int offset, int count) noexcept;

    float patch_value_ = 0.0f;  // volts
    float target_ = 0.0f;       // units of 10 V
    float high_value_ = 10.0f;  // panel side only
    float low_value_ = 0.0f;    // panel side only
    int16_t appearance_ = 0;
    ramped_output output_;
};

static_assert(PinTableIsValid(ug_slider::Pins(), ug_slider::PN_COUNT));
