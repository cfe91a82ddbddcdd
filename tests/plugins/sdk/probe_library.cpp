// A current-entry library with one module type, "SDK Probe", that has a pin
// of every datatype, a panel part and an auto-duplicated audio input, and
// notes what reaches it (FixtureLog.h).
#include <cstring>
#include <string>

#include "tests/plugins/sdk/FixtureLog.h"
#include "vn_sdk/ModuleLibrary.h"
#include "vn_sdk/VNGUI_base.h"
#include "vn_sdk/VNModule_base.h"

using namespace vn::sdk;

namespace {

// Logs the traffic between a host and a module that has both a processing part and a panel. Probe
// describes its pins, notes each change, and answers some events with host calls so that the
// replies can be observed too. Its Run mixes audio until no audio input is running, then reports a
// static output and sleeps. ProbePanel sends one message on its first idle call, which Probe sends
// back under the next id. The log is the shared result, and Probe's lines carry the number counted
// here.
int g_instances = 0;  // numbers the instances in the log

class Probe : public VNModule_base {
public:
    // The panel's pin has no name here, so EXTRA is 12 although GetPinProperties describes Extra
    // at index 13. Code that walks from EXTRA therefore depends on the panel's pin being left out
    // of the processing part's own numbering. Keep this in mind when adding a pin.
    enum Pin { IN, GAIN, STEPS, MODE, FLAG, RATIO, NAME, DATA, MIDI_IN, OUT, MIDI_OUT, TEXT, EXTRA };
    static constexpr int kTableSize = 32;

    Probe(HostCallback callback, void* host) : VNModule_base(callback, host), id_(++g_instances) {}

    bool GetPinProperties(int32_t index, VNPinProperties* p) override
    {
        switch (index) {
        case 0:
            Set(p, &in_, DR_IN, DT_FSAMPLE, "In");
            break;
        case 1:
            Set(p, &gain_, DR_IN, DT_FLOAT, "Gain", "2");
            break;
        case 2:
            Set(p, &steps_, DR_IN, DT_INT, "Steps", "3");
            break;
        case 3:
            Set(p, &mode_, DR_IN, DT_ENUM, "Mode", "1", "Off,On,Auto");
            break;
        case 4:
            Set(p, &flag_, DR_IN, DT_BOOL, "Flag", "1");
            break;
        case 5:
            Set(p, &ratio_, DR_IN, DT_DOUBLE, "Ratio", "0.25");
            break;
        case 6:
            Set(p, &name_, DR_IN, DT_STRING, "Name", "hello");
            break;
        case 7:
            Set(p, &data_, DR_IN, DT_BLOB, "Data");
            break;
        case 8:
            Set(p, nullptr, DR_IN, DT_MIDI, "MIDI In");
            break;
        case 9:
            Set(p, &out_, DR_OUT, DT_FSAMPLE, "Out");
            break;
        case 10:
            Set(p, nullptr, DR_OUT, DT_MIDI, "MIDI Out");
            break;
        case 11:
            Set(p, &text_, DR_OUT, DT_STRING, "Text");
            break;
        case 12:  // the panel part's own
            Set(p, nullptr, DR_IN, DT_INT, "Panel");
            // Set leaves flags untouched, so the special pins assign it after the call.
            p->flags = IO_UI_COMMUNICATION;
            break;
        case 13:
            Set(p, nullptr, DR_IN, DT_FSAMPLE, "Extra");
            p->flags = IO_AUTO_DUPLICATE;
            break;
        default:
            return false;
        }
        return true;
    }

    void Open() override
    {
        VNModule_base::Open();
        float* table = nullptr;
        // The host writes the table's address into the local pointer. Only a nonzero answer makes
        // this instance fill the table; otherwise the entries are read as they are found.
        const intptr_t created = CallHost(HOST_GET_SHARED_TABLE, reinterpret_cast<intptr_t>(&table), kTableSize,
                                          const_cast<char*>("SDK Probe Table"), SampleRate());
        if (table && created)
            for (int i = 0; i < kTableSize; ++i) table[i] = 0.5f * static_cast<float>(i);
        // After a fill the last entry is 0.5 x 31 = 15.5. A missing table is logged as -1.
        fixture::Note("%d open pins=%d table=%s created=%d last=%g", id_, PinCount(), table ? "yes" : "no",
                      static_cast<int>(created), table ? static_cast<double>(table[kTableSize - 1]) : -1.0);
        SetSubProcess<&Probe::Run>();
    }

    void OnPlugStateChange(VNPin* pin) override
    {
        const int i = pin->index;
        const int state = pin->status;
        switch (i) {
        case GAIN:
            fixture::Note("%d pin %d state %d float %g", id_, i, state, static_cast<double>(gain_));
            break;
        case STEPS:
            fixture::Note("%d pin %d state %d int %d", id_, i, state, steps_);
            break;
        case MODE:
            fixture::Note("%d pin %d state %d enum %d", id_, i, state, mode_);
            break;
        case FLAG:
            fixture::Note("%d pin %d state %d bool %d", id_, i, state, flag_ ? 1 : 0);
            break;
        case RATIO:
            fixture::Note("%d pin %d state %d double %g", id_, i, state, ratio_);
            break;
        case NAME: {
            fixture::Note("%d pin %d state %d text %s", id_, i, state, name_ ? name_ : "(null)");
            const std::string reply = std::string("got ") + (name_ ? name_ : "");
            // The reply string dies at the end of this case, so its text has to be taken during
            // the call.
            CallHost(HOST_SET_OUTPUT_TEXT, TEXT, 0, const_cast<char*>(reply.c_str()));
            break;
        }
        case DATA:
            // The precision limits the print to the blob's size, because a blob need not end in a
            // zero byte.
            fixture::Note("%d pin %d state %d blob %d %.*s", id_, i, state, static_cast<int>(data_.size),
                          static_cast<int>(data_.size), data_.data ? reinterpret_cast<const char*>(data_.data) : "");
            break;
        default:
            fixture::Note("%d pin %d state %d at %d", id_, i, state, SampleClock());
            break;
        }
        if (i == GAIN) {
            // Walks the clones by passing the same variable back, still holding the current clone,
            // until it becomes null. The limit of 64 ends the walk even if the list never does.
            int clones = 0;
            void* clone = nullptr;
            CallHost(HOST_GET_FIRST_CLONE, 0, 0, &clone);
            while (clone && clones < 64) {
                ++clones;
                CallHost(HOST_GET_NEXT_CLONE, 0, 0, &clone);
            }
            fixture::Note("%d clones %d", id_, clones);
        }
        // Any pin change rearms the static report, so the next block without a running input
        // announces the output again.
        awake_ = true;
    }

    void OnMidiData(int32_t time_stamp, int32_t msg, int16_t input) override
    {
        fixture::Note("%d midi %06x at %d clock %d in %d", id_, static_cast<unsigned>(msg), time_stamp, SampleClock(),
                      input);
        GetPin(MIDI_OUT)->SendMIDI(time_stamp, msg);
        // A middle C comes back into the module's own input one note up.
        if ((msg & 0xF0) == 0x90 && ((msg >> 8) & 0x7F) == 60) GetPin(MIDI_IN)->SendMIDI(time_stamp, msg + 0x100);
        awake_ = true;
    }

    void OnGuiData(int32_t id, int32_t size, void* data) override
    {
        fixture::Note("%d gui data %d size %d %.*s", id_, id, size, size, static_cast<const char*>(data));
        // The same bytes go back with the id raised by one, so the panel's message 7 is answered
        // as 8. The size travels in the index argument and the id in the value argument.
        CallHost(HOST_SEND_GUI_DATA, size, id + 1, data);
    }

    void Resume() override { fixture::Note("%d resume at %d", id_, SampleClock()); }

    int32_t Run(int32_t offset, int32_t frames)
    {
        // The time is asked for on the first processed block only, and a null answer is logged as
        // -1 for both values.
        if (!timed_) {
            timed_ = true;
            const auto* time = reinterpret_cast<const VNTimeInfo*>(CallHost(HOST_GET_TIME_INFO, 0, 0));
            fixture::Note("%d tempo %g rate %g", id_, time ? time->tempo : -1.0, time ? time->sample_rate : -1.0);
        }
        float* out = out_ + offset;
        for (int32_t s = 0; s < frames; ++s) {
            float v = in_[offset + s] * gain_;
            // Duplicated inputs are added after the gain, and one whose buffer pointer is null is
            // skipped.
            for (int p = EXTRA; p < PinCount(); ++p) {
                const float* extra = *static_cast<float* const*>(GetPin(p)->variable);
                if (extra) v += extra[offset + s];
            }
            out[s] = v;
        }
        // One running audio input, main or duplicated, is enough to keep the module awake. The
        // gain and the other control pins are not consulted; their changes act through awake_.
        bool running = GetPin(IN)->status == ST_RUN;
        for (int p = EXTRA; p < PinCount(); ++p) running = running || GetPin(p)->status == ST_RUN;
        if (!running && awake_) {
            // Static inputs give a static output: tell it once, then sleep.
            awake_ = false;
            // The change is stamped on the last sample of this block: clock 100 with 64 frames
            // gives 163. The block is already filled with the final values by then, so sleeping
            // leaves nothing unwritten.
            GetPin(OUT)->TransmitStatusChange(SampleClock() + frames - 1, ST_STATIC);
            fixture::Note("%d sleep at %d", id_, SampleClock());
            Sleep();
        }
        return 0;
    }

private:
    // Writes every field it has an argument for, so an omitted default text or list becomes null
    // instead of keeping an earlier value.
    static void Set(VNPinProperties* p, void* variable, int32_t direction, int32_t datatype, const char* name,
                    const char* default_text = nullptr, const char* list = nullptr)
    {
        p->variable = variable;
        p->direction = direction;
        p->datatype = datatype;
        p->name = name;
        p->default_text = default_text;
        p->list = list;
    }

    int id_;
    bool timed_ = false;
    // Starts true so that a module whose inputs never run still reports its static output once.
    bool awake_ = true;
    float* in_ = nullptr;
    float gain_ = 0;
    int32_t steps_ = 0;
    int16_t mode_ = 0;
    bool flag_ = false;
    double ratio_ = 0;
    const char* name_ = nullptr;
    VNBlob data_;
    float* out_ = nullptr;
    const char* text_ = nullptr;
};

// The panel half of the message round trip: it sends from OnIdle and logs what comes back in
// OnDspData.
class ProbePanel : public VNGUI_base {
public:
    using VNGUI_base::VNGUI_base;
    void Open(bool loaded) override
    {
        fixture::Note("panel open loaded=%d", loaded ? 1 : 0);
        CallHost(GUIHOST_SET_DEFAULT_SIZE, 40, 20);
    }
    bool OnIdle() override
    {
        // The flag is set before sending and never cleared, so each panel sends a single message
        // however often it is idled.
        if (!sent_) {
            sent_ = true;
            SendDspData(7, 3, "abc");
        }
        return false;
    }
    void OnDspData(int32_t id, int32_t size, void* data) override
    {
        fixture::Note("panel dsp data %d size %d %.*s", id, size, size, static_cast<const char*>(data));
    }

private:
    bool sent_ = false;
};

const ModuleType kTypes[] = {{
    .name = "SDK Probe",
    .unique_id = "SDK Probe",
    .about = "Notes what reaches it",
    .make_processing = &MakeProcessingPart<Probe>,
    .make_gui = &MakeGuiPart<ProbePanel>,
}};

}  // namespace

VN_SDK_MODULE_EXPORTS(kTypes)
VN_FIXTURE_LOG_EXPORTS
