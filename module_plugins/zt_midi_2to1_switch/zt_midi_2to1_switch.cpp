// zt_midi_2to1_switch (legacy entry): passes MIDI from input A, input B,
// both or neither to its one output, by "Select", read as each message
// arrives. Messages keep their time and bytes. Sleeps whenever no event is
// queued.
#include <cstdint>

#include "vn_sdk/PinList.h"
#include "vn_sdk/legacy/VNModule_base.h"

using namespace vn::sdk;
using legacy::VNPin;

namespace {

enum Select : int16_t { kA, kB, kBoth, kOff };
// The MIDI input numbers of the two inputs.
constexpr int16_t kInputA = 0;
constexpr int16_t kInputB = 1;

class Module : public legacy::VNModule_base {
public:
    enum Pin { PN_MIDI_IN_A, PN_MIDI_IN_B, PN_SELECT, PN_MIDI_OUT };
    static constexpr PinSpec kPins[] = {
        {"MIDI In A", DR_IN, DT_MIDI},
        {"MIDI In B", DR_IN, DT_MIDI},
        {"Select", DR_IN, DT_ENUM, "0", "A,B,A+B,Off"},
        {"MIDI Out", DR_OUT, DT_MIDI},
    };

    explicit Module(HostCallback callback) : VNModule_base(callback) { SetSubProcess<&Module::SleepWhenIdle>(); }

    bool GetModuleProperties(ModuleInfoRecord* record) override
    {
        record->name = "MIDI 2->1 A/B Switch";
        record->unique_id = "mivosta MIDI 2->1 A/B Switch";
        record->about = "MIDI 2->1 A/B Switch, version 1.2+";
        return true;
    }

    bool GetPinProperties(int32_t index, VNPinProperties* p) override
    {
        void* const variables[] = {nullptr, nullptr, &select_, nullptr};
        return DescribePin(kPins, variables, index, p);
    }

    void OnPlugStateChange(VNPin*) override { Sleep(); }

    void OnMidiData(int32_t time_stamp, int32_t msg, int16_t midi_input) override
    {
        const bool passes =
            select_ == kBoth || (select_ == kA && midi_input == kInputA) || (select_ == kB && midi_input == kInputB);
        if (!passes) return;
        if (VNPin* out = GetPin(PN_MIDI_OUT)) out->SendMIDI(time_stamp, msg);
    }

private:
    int32_t SleepWhenIdle(int32_t, int32_t)
    {
        Sleep();  // only with no event queued
        return 0;
    }

    int16_t select_ = kA;
};

}  // namespace

VN_SDK_LEGACY_EXPORT(Module)
