/*
 * Declares a control that passes a list index from its patch memory pin to its output pin. An
 * arriving value lands in patch_value_, and OnPlugStateChange copies it to choice_ and sends that
 * out. No audio is processed: Open installs TrySleep as the process function, so the work happens
 * in the state change handler.
 */
#pragma once
#include <cstdint>

#include "engine/ug_control.h"
#include "engine/ug_module.h"
#include "modules/utility/PanelControlPins.h"
#include "registry/ModuleTypeRecord.h"

// "List Entry": the audio side of a panel list choice. The chosen index
// arrives from patch memory on "patchValue" and leaves as a value on
// "Choice"; the module sleeps between choices.
class ug_combobox : public ug_module<ug_combobox, ug_control> {
public:
    enum Pin {
        // Numbering continues after the base class's pins, so the ids match the joined table in
        // Pins(), where the base pins come first.
        PN_CHOICE = ug_control::PN_COUNT,
        PN_APPEARANCE,
        PN_SHOW_TITLE,
        PN_PATCH_VALUE,
        PN_PATCH_VALUE_GUI,  // panel side only
        PN_HINT,             // panel side only
        PN_COUNT
    };
    static constexpr const char* kClassName = "ug_combobox";
    static constexpr auto Pins()
    {
        using M = ug_combobox;
        // Pins given a member pointer, the choice and the patch value, exchange data with this
        // object; the appearance entry names no member, so this class does not read it.
        return JoinPins(BasePins<M>(),
                        std::array{
                            ModulePin<M>{PN_CHOICE,
                                         {.name = u"Choice",
                                          .direction = DR_OUT,
                                          .datatype = DT_ENUM,
                                          .flags = IO_AUTO_CONFIGURE_PARAMETER,
                                          .notes = u"Connect this to any input needing a list of values"},
                                         &M::choice_},
                            ModulePin<M>{PN_APPEARANCE,
                                         {.name = u"Appearance",
                                          .datatype = DT_ENUM,
                                          .default_text = u"0",
                                          .enum_list = u"Combo Box=0, LED Stack, Labeled LED Stack, Selector, Button "
                                                       u"Stack, Rotary Switch, Rotary (No Text), Up/Down Select",
                                          .flags = IO_MINIMISED,
                                          .notes = u"Sets the appearance of the control"}},
                            ShowTitleIn<M>(PN_SHOW_TITLE),
                            PatchValueIn<M>(PN_PATCH_VALUE, DT_ENUM, &M::patch_value_),
                            PatchValueToPanel<M>(PN_PATCH_VALUE_GUI, DT_ENUM),
                            HintToPanel<M>(PN_HINT),
                        });
    }
    static constexpr ModuleTypeRecord kType{u"List Entry", NAME_LIST_ENTRY, GROUP_CONTROLS,
                                            MI_PANEL_GUI | MI_STRUCTURE_VIEW, &CreateInstance};

    ug_combobox();

    // Arrivals on pins other than PN_PATCH_VALUE, or without a connector, are ignored.
    void OnPlugStateChange(uint32_t time, Connector* from, int state) noexcept override;
    void Open() override;

private:
    // Input and output have separate storage because each pin is bound to its own member. choice_
    // has to be written before the value is sent, and it stays 0 until a first index arrives.
    int16_t patch_value_ = 0;
    int16_t choice_ = 0;
};

// Stops the build if the joined table and the enum fail the pin check, for instance after an edit
// to only one of them.
static_assert(PinTableIsValid(ug_combobox::Pins(), ug_combobox::PN_COUNT));
