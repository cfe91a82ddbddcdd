// A legacy-entry library (only main): "SDK Legacy Probe", a gain with a
// text input, MIDI through and an auto-duplicated audio input, that notes
// what reaches it (FixtureLog.h).
#include "tests/plugins/sdk/FixtureLog.h"
#include "vn_sdk/legacy/VNModule_base.h"

using namespace vn::sdk;
using legacy::VNPin;

namespace {

// Describes one module through the legacy entry point and logs the pin changes, MIDI messages and
// timed calls that arrive. GetPinProperties ties pins to member variables, LegacyOpen selects Run
// as the audio routine, and Run adds the duplicated inputs to the gained main input. Log lines
// begin with the instance number taken from this counter. It starts at 1 and is not lowered when
// an instance goes, so two instances of one loaded library do not share a number.
int g_instances = 0;

class LegacyProbe : public legacy::VNModule_base {
public:
    // The values must stay equal to the case numbers in GetPinProperties, because GetPin and
    // OnPlugStateChange use them as pin indexes. EXTRA has to stay last, since the duplicates
    // follow it.
    enum Pin { IN, GAIN, NAME, MIDI_IN, OUT, MIDI_OUT, EXTRA };

    explicit LegacyProbe(HostCallback callback) : VNModule_base(callback), id_(++g_instances) {}

    bool GetModuleProperties(ModuleInfoRecord* record) override
    {
        record->name = "SDK Legacy Probe";
        record->unique_id = "SDK Legacy Probe";
        record->about = "Notes what reaches it";
        return true;
    }

    bool GetPinProperties(int32_t index, VNPinProperties* p) override
    {
        switch (index) {
        case 0:
            Set(p, &in_, DR_IN, DT_FSAMPLE, "In");
            break;
        case 1:
            Set(p, &gain_, DR_IN, DT_FLOAT, "Gain", "3");
            break;
        case 2:
            Set(p, &name_, DR_IN, DT_STRING, "Name", "old");
            break;
        case 3:
            Set(p, nullptr, DR_IN, DT_MIDI, "MIDI In");
            break;
        case 4:
            Set(p, &out_, DR_OUT, DT_FSAMPLE, "Out");
            break;
        case 5:
            Set(p, nullptr, DR_OUT, DT_MIDI, "MIDI Out");
            break;
        case 6:
            Set(p, nullptr, DR_IN, DT_FSAMPLE, "Extra");
            // Set does not write flags, so the flag is assigned separately after it.
            p->flags = IO_AUTO_DUPLICATE;
            break;
        default:
            return false;
        }
        return true;
    }

    void LegacyOpen() override
    {
        VNModule_base::LegacyOpen();
        fixture::Note("%d open pins=%d", id_, PinCount());
        SetSubProcess<&LegacyProbe::Run>();
    }

    void OnPlugStateChange(VNPin* pin) override
    {
        if (pin->index == GAIN)
            fixture::Note("%d pin %d state %d float %g at %d", id_, pin->index, pin->status, static_cast<double>(gain_),
                          SampleClock());
        else if (pin->index == NAME)
            fixture::Note("%d pin %d state %d text %s", id_, pin->index, pin->status, name_ ? name_ : "(null)");
        else
            fixture::Note("%d pin %d state %d at %d", id_, pin->index, pin->status, SampleClock());
    }

    void OnMidiData(int32_t time_stamp, int32_t msg, int16_t input) override
    {
        fixture::Note("%d midi %06x at %d clock %d in %d", id_, static_cast<unsigned>(msg), time_stamp, SampleClock(),
                      input);
        GetPin(MIDI_OUT)->SendMIDI(time_stamp, msg);
        // Later is asked for ten samples after the event's own stamp, not after the current clock:
        // a message stamped 5 gives 15.
        RunAt<&LegacyProbe::Later>(time_stamp + 10);
    }

    void Later() { fixture::Note("%d later at %d", id_, SampleClock()); }

    int32_t Run(int32_t offset, int32_t frames)
    {
        for (int32_t s = 0; s < frames; ++s) {
            float v = in_[offset + s] * gain_;
            // Every pin from EXTRA up is an audio input, so a pin count of 8 adds pins 6 and 7.
            // They join after the gain and are not scaled by it.
            for (int p = EXTRA; p < PinCount(); ++p) {
                // The pin's variable is the address of a buffer pointer, hence the extra
                // dereference. A null buffer adds nothing.
                const float* extra = *static_cast<float* const*>(GetPin(p)->variable);
                if (extra) v += extra[offset + s];
            }
            out_[offset + s] = v;
        }
        return 0;
    }

private:
    static void Set(VNPinProperties* p, void* variable, int32_t direction, int32_t datatype, const char* name,
                    const char* default_text = nullptr)
    {
        p->variable = variable;
        p->direction = direction;
        p->datatype = datatype;
        p->name = name;
        p->default_text = default_text;
    }

    int id_;
    float* in_ = nullptr;
    float gain_ = 0;
    const char* name_ = nullptr;
    float* out_ = nullptr;
};

}  // namespace

VN_SDK_LEGACY_EXPORT(LegacyProbe)
VN_FIXTURE_LOG_EXPORTS
