// zt_midi_ab_switch: routes MIDI from one input to output A, output B, both
// (A first) or neither, by "Select", read as each message arrives. Messages
// keep their time and bytes. Sleeps between messages.
#include <cstdint>

#include "vn_sdk/ModuleLibrary.h"
#include "vn_sdk/PinList.h"
#include "vn_sdk/VNModule_base.h"

using namespace vn::sdk;

namespace {

// Forwards each incoming MIDI message at once from OnMidiData, which tests select_ and calls Send
// for each chosen output. No message is stored, so a new Select value affects only messages that
// arrive after it. The sub-process has no work and just sleeps.
enum Select : int16_t { kA, kB, kBoth, kOff };

class Module : public VNModule_base {
public:
    enum Pin { PN_MIDI_IN, PN_SELECT, PN_OUT_A, PN_OUT_B };
    static constexpr PinSpec kPins[] = {
        {"MIDI In", DR_IN, DT_MIDI},
        {"Select", DR_IN, DT_ENUM, "0", "A,B,A+B,Off"},
        {"MIDI Out A", DR_OUT, DT_MIDI},
        {"MIDI Out B", DR_OUT, DT_MIDI},
    };

    using VNModule_base::VNModule_base;

    bool GetPinProperties(int32_t index, VNPinProperties* p) override
    {
        // Only Select has a variable; the MIDI pins carry messages, not a value to read.
        void* const variables[] = {nullptr, &select_, nullptr, nullptr};
        return DescribePin(kPins, variables, index, p);
    }

    void Open() override
    {
        VNModule_base::Open();
        SetSubProcess<&Module::SleepAtOnce>();
    }

    void OnMidiData(int32_t time_stamp, int32_t msg, int16_t) override
    {
        // Two separate tests, so kBoth passes both, while kOff or an unknown value passes neither
        // and the message is dropped.
        if (select_ == kA || select_ == kBoth) Send(PN_OUT_A, time_stamp, msg);
        if (select_ == kB || select_ == kBoth) Send(PN_OUT_B, time_stamp, msg);
    }

private:
    void Send(int32_t pin, int32_t time_stamp, int32_t msg)
    {
        // An output pin that cannot be found is skipped.
        if (VNPin* out = GetPin(pin)) out->SendMIDI(time_stamp, msg);
    }
    int32_t SleepAtOnce(int32_t, int32_t)
    {
        Sleep();
        return 0;
    }

    int16_t select_ = kA;
};

const ModuleType kTypes[] = {{
    .name = "ZT_MIDI-AB-Switch1->2",
    .unique_id = "ZT_MIDI-AB-Switch1->2 1.2+",
    .about = "ZT MIDI A/B Switch 1->2, version 1.2+",
    .make_processing = &MakeProcessingPart<Module>,
}};

}  // namespace

VN_SDK_MODULE_EXPORTS(kTypes)
