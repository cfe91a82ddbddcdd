// qj_midi_all_to_one: passes MIDI on and moves every channel message to the
// channel selected: the channel number becomes the bitwise AND of its own
// and the selection (an AND, not a replacement: channel 1 takes everything,
// channel 16 leaves each message on its own). System messages pass as they
// are. Sleeps between messages.
#include <cstdint>

#include "vn_sdk/ModuleLibrary.h"
#include "vn_sdk/PinList.h"
#include "vn_sdk/VNGUI_base.h"
#include "vn_sdk/VNModule_base.h"

using namespace vn::sdk;

namespace {

constexpr int32_t kSystemStatus = 0xF0;
// Every bit above the channel nibble.
constexpr int32_t kAboveChannel = -16;

class Module : public VNModule_base {
public:
    enum Pin { PN_MIDI_IN, PN_CHANNEL, PN_MIDI_OUT };
    static constexpr PinSpec kPins[] = {
        {"MIDI In", DR_IN, DT_MIDI},
        {"Output Channel (1-16)", DR_IN, DT_ENUM, "0", "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16"},
        {"Midi Out", DR_OUT, DT_MIDI},
    };

    using VNModule_base::VNModule_base;

    bool GetPinProperties(int32_t index, VNPinProperties* p) override
    {
        void* const variables[] = {nullptr, &channel_, nullptr};
        return DescribePin(kPins, variables, index, p);
    }

    void Open() override
    {
        VNModule_base::Open();
        out_ = GetPin(PN_MIDI_OUT);
        SetSubProcess<&Module::SleepAtOnce>();
    }

    void OnMidiData(int32_t time_stamp, int32_t msg, int16_t) override
    {
        if (!out_) return;
        if ((msg & 0xF0) >= kSystemStatus) {
            out_->SendMIDI(time_stamp, msg);
            return;
        }
        // The selection's low four bits are the channel mask (the list has
        // no value beyond 15).
        out_->SendMIDI(time_stamp, msg & ((channel_ & 0x0F) | kAboveChannel));
    }

private:
    int32_t SleepAtOnce(int32_t, int32_t)
    {
        Sleep();
        return 0;
    }

    int16_t channel_ = 0;
    VNPin* out_ = nullptr;
};

class GuiModule : public VNGUI_base {
public:
    using VNGUI_base::VNGUI_base;
};

const ModuleType kTypes[] = {{
    .name = "QJ_Midi_All_to_One",
    .unique_id = "Midi_All_Channels_to_One_QJ2006",
    .about = "Midi All to One: every channel message leaves on the channel whose number is the bitwise "
             "AND of its own and the Output Channel (channel 1 gathers all channels on one).",
    .make_processing = &MakeProcessingPart<Module>,
    .make_gui = &MakeGuiPart<GuiModule>,
}};

}  // namespace

VN_SDK_MODULE_EXPORTS(kTypes)
