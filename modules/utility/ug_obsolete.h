/*
 * Declares the pin tables of retired modules over a common base that shows a message when opened
 * and sets no process routine. Each derived class contributes a Pin enum, a matching table and a
 * type record in the hidden group. Pins that need a place for their value share two dummy members
 * of the base, and the checks at the end tie each table to its enum.
 */
#pragma once
#include <cstdint>

#include "engine/ControllerNames.h"
#include "engine/ug_module.h"
#include "registry/ModuleTypeRecord.h"

// Module types kept only so that old patches load with their pins and
// wires: each says once per open that it is disabled and never processes.
class ug_obsolete : public ug_base {
public:
    // Runs the base's Open first, then shows the message. It sets no process function, so the
    // output pins are never written.
    void Open() override;

protected:
    // Values of the pins, never read.
    int16_t choice_ = 0;
    // Takes the boolean pins and the MIDI input, as choice_ takes the enum and channel pins.
    // Several pins can share one member only because no code uses the values.
    uint8_t other_ = 0;

    template <class M>
    static constexpr ModulePin<M> Audio(int id, const char16_t* name, PinDirection direction, uint32_t flags)
    {
        // The third element, the member pointer, is left out, so an audio pin of these modules has
        // no buffer pointer in the class.
        return {id, {.name = name, .direction = direction, .datatype = DT_FSAMPLE, .flags = flags}};
    }
    // Builds the selector for both old switches, so the list of four choices is written once. It
    // stands for four outputs in one switch and four inputs in the other.
    template <class M>
    static constexpr ModulePin<M> SwitchChoice(int id)
    {
        return {id,
                {.name = u"Choice",
                 .datatype = DT_ENUM,
                 .default_text = u"0",
                 .enum_list = u"1,2,3,4",
                 .flags = IO_AUDIO_NONLINEAR},
                &ug_obsolete::choice_};
    }
};

// "Button": an old push button with MIDI control.
class ug_obs_UPushButton : public ug_module<ug_obs_UPushButton, ug_obsolete> {
public:
    // Old patches need these pins for their wires, so none can be dropped although nothing
    // processes them. The numbers run from 0 to 10, which makes PN_COUNT 11.
    enum Pin {
        PN_CHANNEL,
        PN_MIDI_IN,
        PN_MIDI_OUT,
        PN_CONTROLLER_ID,
        PN_IGNORE_PROGRAM_CHANGE,
        PN_NRPN,
        PN_SIGNAL_OUT,
        PN_INVERSE_OUT,
        PN_LO_VALUE,
        PN_HI_VALUE,
        PN_TOGGLE,
        PN_COUNT
    };
    static constexpr const char* kClassName = "ug_obs_UPushButton";
    static constexpr auto Pins()
    {
        using M = ug_obs_UPushButton;
        // Channel, controller ID and NRPN all point at choice_, while MIDI In, Ignore Program
        // Change and Toggle point at other_. A value stored for one pin overwrites that of
        // another, so neither member can be relied on for a particular pin.
        return std::array{
            ChannelIn<M>(PN_CHANNEL, &M::choice_),
            MidiIn<M>(PN_MIDI_IN, &M::other_, 0, u"Use this to automate the control from a MIDI sequence"),
            ModulePin<M>{PN_MIDI_OUT,
                         {.name = u"MIDI Out",
                          .direction = DR_OUT,
                          .datatype = DT_MIDI,
                          .notes = u"Sends MIDI controller messages when control is changed"}},
            ModulePin<M>{PN_CONTROLLER_ID,
                         {.name = u"MIDI Controller ID",
                          .datatype = DT_ENUM,
                          .default_text = u"11",
                          .enum_list = kControllerEnumList,
                          .flags = IO_AUDIO_NONLINEAR,
                          .notes = u"Sets which MIDI controller this sends/responds to"},
                         &M::choice_},
            ModulePin<M>{PN_IGNORE_PROGRAM_CHANGE,
                         {.name = u"Ignore Program Change",
                          .datatype = DT_BOOL,
                          .default_text = u"0",
                          .notes = u"Prevents this control responding to patch changes from 'Patch Select' module"},
                         &M::other_},
            ModulePin<M>{PN_NRPN,
                         {.name = u"MIDI NRPN",
                          .datatype = DT_ENUM,
                          .default_text = u"0",
                          .enum_list = u"range 0,16255",
                          .notes = u"Used with Controller 99 and 101 to provide user definable controllers"},
                         &M::choice_},
            Audio<M>(PN_SIGNAL_OUT, u"Signal Out", DR_OUT, 0),
            Audio<M>(PN_INVERSE_OUT, u"Inverse Out", DR_OUT, 0),
            ModulePin<M>{PN_LO_VALUE, {.name = u"Lo Value", .datatype = DT_FSAMPLE, .default_text = u"0"}},
            ModulePin<M>{PN_HI_VALUE, {.name = u"Hi Value", .datatype = DT_FSAMPLE, .default_text = u"10"}},
            ModulePin<M>{PN_TOGGLE,
                         {.name = u"Toggle",
                          .datatype = DT_BOOL,
                          .default_text = u"0",
                          .notes = u"One click for ON one for OFF"},
                         &M::other_},
        };
    }
    // Hidden group and NAME_NONE, unlike the working modules: the record is there for loading old
    // patches.
    static constexpr ModuleTypeRecord kType{u"Button", NAME_NONE, GROUP_HIDDEN, MI_STRUCTURE_VIEW | MI_UNUSED_BIT3,
                                            &CreateInstance};
};

// "Switch_obs": an old one-to-four switch.
class ug_obs_USwitch_v1 : public ug_module<ug_obs_USwitch_v1, ug_obsolete> {
public:
    // One selector, one input and four outputs, so PN_COUNT is 6.
    enum Pin { PN_CHOICE, PN_INPUT, PN_OUTPUT1, PN_OUTPUT2, PN_OUTPUT3, PN_OUTPUT4, PN_COUNT };
    static constexpr const char* kClassName = "ug_obs_USwitch_v1";
    static constexpr auto Pins()
    {
        using M = ug_obs_USwitch_v1;
        // Only the selector has a member behind it. The audio pins exist for their wires alone,
        // and the outputs pass 0 because the helper has no default for its flags.
        return std::array{
            SwitchChoice<M>(PN_CHOICE),
            Audio<M>(PN_INPUT, u"Input", DR_IN, IO_LINEAR_INPUT),
            Audio<M>(PN_OUTPUT1, u"Output 1", DR_OUT, 0),
            Audio<M>(PN_OUTPUT2, u"Output 2", DR_OUT, 0),
            Audio<M>(PN_OUTPUT3, u"Output 3", DR_OUT, 0),
            Audio<M>(PN_OUTPUT4, u"Output 4", DR_OUT, 0),
        };
    }
    static constexpr ModuleTypeRecord kType{u"Switch_obs", NAME_NONE, GROUP_HIDDEN, MI_STRUCTURE_VIEW | MI_UNUSED_BIT3,
                                            &CreateInstance};
};

// "Switch2_obs": an old four-to-one switch.
class ug_obs_USwitch2_v1 : public ug_module<ug_obs_USwitch2_v1, ug_obsolete> {
public:
    // Also 6 pins, but with the roles swapped: number 2 is PN_INPUT2 here and PN_OUTPUT1 in
    // ug_obs_USwitch_v1, so the two enums cannot stand in for each other.
    enum Pin { PN_CHOICE, PN_INPUT1, PN_INPUT2, PN_INPUT3, PN_INPUT4, PN_OUTPUT, PN_COUNT };
    static constexpr const char* kClassName = "ug_obs_USwitch2_v1";
    static constexpr auto Pins()
    {
        using M = ug_obs_USwitch2_v1;
        return std::array{
            SwitchChoice<M>(PN_CHOICE),
            Audio<M>(PN_INPUT1, u"Input 1", DR_IN, IO_LINEAR_INPUT),
            Audio<M>(PN_INPUT2, u"Input 2", DR_IN, IO_LINEAR_INPUT),
            Audio<M>(PN_INPUT3, u"Input 3", DR_IN, IO_LINEAR_INPUT),
            Audio<M>(PN_INPUT4, u"Input 4", DR_IN, IO_LINEAR_INPUT),
            Audio<M>(PN_OUTPUT, u"Output", DR_OUT, 0),
        };
    }
    static constexpr ModuleTypeRecord kType{u"Switch2_obs", NAME_NONE, GROUP_HIDDEN, MI_STRUCTURE_VIEW | MI_UNUSED_BIT3,
                                            &CreateInstance};
};

// These follow the classes because Pins() can be evaluated at compile time only once its class is
// complete. A table that fails the check stops the build, so change an enum and its table
// together.
static_assert(PinTableIsValid(ug_obs_UPushButton::Pins(), ug_obs_UPushButton::PN_COUNT));
static_assert(PinTableIsValid(ug_obs_USwitch_v1::Pins(), ug_obs_USwitch_v1::PN_COUNT));
static_assert(PinTableIsValid(ug_obs_USwitch2_v1::Pins(), ug_obs_USwitch2_v1::PN_COUNT));
