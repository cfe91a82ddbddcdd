#pragma once
#include <array>
#include <cstdint>

#include "engine/ControllerNames.h"
#include "engine/ramped_output.h"
#include "engine/ug_midi_device.h"
#include "engine/ug_module.h"
#include "registry/ModuleTypeRecord.h"

// "Controllers": channel pressure, pitch bend and four chosen continuous
// controllers (with their LSB partners) as audio-rate voltages, each gliding
// linearly to every new value over about 16.7 ms. 1.0 = 10 V: a controller
// at 127 gives 10 V, the bender spans -10 V to just below +10 V.
class ug_midi_controllers : public ug_module<ug_midi_controllers, ug_midi_device> {
public:
    static constexpr int kControllers = 4;
    enum Pin {
        PN_MIDI_IN,
        PN_CHANNEL,
        PN_TYPE1,
        PN_TYPE2,
        PN_TYPE3,
        PN_TYPE4,
        PN_AFTERTOUCH,
        PN_BENDER,
        PN_CONTROLLER1,
        PN_CONTROLLER2,
        PN_CONTROLLER3,
        PN_CONTROLLER4,
        PN_COUNT
    };
    // Outputs in the order of their pins.
    enum Output { OUT_AFTERTOUCH, OUT_BENDER, OUT_FIRST_CONTROLLER, OUT_COUNT = OUT_FIRST_CONTROLLER + kControllers };
    static constexpr const char* kClassName = "ug_midi_controllers";
    static constexpr auto Pins()
    {
        using M = ug_midi_controllers;
        return std::array{
            MidiIn<M>(PN_MIDI_IN, &M::midi_input_),
            ChannelIn<M>(PN_CHANNEL, &M::channel_),
            Type(PN_TYPE1, u"1", &M::type1_),
            Type(PN_TYPE2, u"2", &M::type2_),
            Type(PN_TYPE3, u"3", &M::type3_),
            Type(PN_TYPE4, u"4", &M::type4_),
            AudioOut<M>(PN_AFTERTOUCH, u"Aftertouch", &M::out_aftertouch_),
            AudioOut<M>(PN_BENDER, u"Bender", &M::out_bender_),
            AudioOut<M>(PN_CONTROLLER1, u"Controller", &M::out_controller1_),
            AudioOut<M>(PN_CONTROLLER2, u"Controller", &M::out_controller2_),
            AudioOut<M>(PN_CONTROLLER3, u"Controller", &M::out_controller3_),
            AudioOut<M>(PN_CONTROLLER4, u"Controller", &M::out_controller4_),
        };
    }
    static constexpr ModuleTypeRecord kType{u"Controllers", NAME_CONTROLLERS, GROUP_MIDI, MI_STRUCTURE_VIEW,
                                            &CreateInstance};
    // The glide of every output: floor(sample rate) / kGlideDivisor samples.
    static constexpr int kGlideDivisor = 60;
    // Controller numbers below this one have an LSB partner 32 above them.
    static constexpr int kFirstLsbController = 32;
    static constexpr int kLastMsbWithLsb = 31;

    void Open() override;
    void Resume() noexcept override;
    void OnMidiData(int count, const uint8_t* bytes) noexcept override;

private:
    static constexpr ModulePin<ug_midi_controllers> Type(int id, const char16_t* default_text,
                                                         int16_t ug_midi_controllers::*member)
    {
        return {id,
                {.name = u"Type",
                 .datatype = DT_ENUM,
                 .default_text = default_text,
                 .enum_list = kControllerEnumList,
                 .flags = IO_AUDIO_NONLINEAR,
                 .notes = u"Choose which MIDI controller you want converted to a Voltage output"},
                member};
    }
    // The controller number "Type" pin i selects.
    int ControllerNumber(int i) const noexcept;

    void SetOutput(int output, float value) noexcept;
    void ProcessOutputs(int offset, int count) noexcept;

    // "Type" settings: controller numbers, -1 for none.
    int16_t type1_ = 1;
    int16_t type2_ = 2;
    int16_t type3_ = 3;
    int16_t type4_ = 4;
    // 14-bit values: MSB in bits 7-13, LSB in bits 0-6.
    std::array<uint16_t, kControllers> values_{};
    std::array<ramped_output, OUT_COUNT> outputs_{};
    float* out_aftertouch_ = nullptr;
    float* out_bender_ = nullptr;
    float* out_controller1_ = nullptr;
    float* out_controller2_ = nullptr;
    float* out_controller3_ = nullptr;
    float* out_controller4_ = nullptr;
};

static_assert(PinTableIsValid(ug_midi_controllers::Pins(), ug_midi_controllers::PN_COUNT));
