// qj_host_bpm_plus: the host's tempo and whether its transport plays, as
// two control signals. The host's time information is polled on every
// processing call; an output is announced as changed only when its value
// changes.
#include <cmath>
#include <cstdint>

#include "vn_sdk/ModuleLibrary.h"
#include "vn_sdk/PinList.h"
#include "vn_sdk/VNGUI_base.h"
#include "vn_sdk/VNModule_base.h"

using namespace vn::sdk;

namespace {

// The VST 2 time-information flags this module reads.
constexpr intptr_t kTempoValid = 1024;
constexpr int32_t kTransportPlaying = 2;
// BPM as volts: 120 BPM is 120 V, 12.0.
constexpr double kBpmToSample = 0.1;
// A host without a tempo (0) is taken as 120 BPM.
constexpr float kDefaultTempo = 12.0f;
constexpr float kPlaying = 1.0f;  // 10 V

class Module : public VNModule_base {
public:
    enum Pin { PN_TEMPO, PN_PLAY };
    static constexpr PinSpec kPins[] = {
        {"Tempo/BPM Out", DR_OUT, DT_FSAMPLE},
        {"Play Status", DR_OUT, DT_FSAMPLE},
    };

    using VNModule_base::VNModule_base;

    bool GetPinProperties(int32_t index, VNPinProperties* p) override
    {
        void* const variables[] = {&tempo_, &play_};
        return DescribePin(kPins, variables, index, p);
    }

    void Open() override
    {
        VNModule_base::Open();
        last_tempo_ = 0.0f;
        tempo_countdown_ = 0;
        block_size_ = BlockSize();
        last_play_ = -1.0f;
        play_countdown_ = 0;
        SetSubProcess<&Module::Process>();
    }

private:
    // Stores a changed value, announces it and writes it for one block.
    void Take(float value, float& last, int32_t& countdown, int32_t pin)
    {
        if (value == last) return;
        last = value;
        countdown = block_size_;
        GetPin(pin)->TransmitStatusChange(SampleClock(), ST_STATIC);
    }
    static void Write(float* out, int32_t offset, int32_t frames, float value, int32_t& countdown)
    {
        if (countdown < 0) return;
        countdown -= frames;
        for (int32_t i = offset; i < offset + frames; ++i) out[i] = value;
    }

    // Never sleeps: the host may change its tempo at any call.
    int32_t Process(int32_t offset, int32_t frames)
    {
        if (const auto* time = reinterpret_cast<const VNTimeInfo*>(CallHost(HOST_GET_TIME_INFO, 0, kTempoValid))) {
            float t = static_cast<float>(time->tempo * kBpmToSample);
            // A tempo the host does not know (0), or not a number, is 120 BPM.
            if (t == 0.0f || !std::isfinite(t)) t = kDefaultTempo;
            Take(t, last_tempo_, tempo_countdown_, PN_TEMPO);
            Take((time->flags & kTransportPlaying) ? kPlaying : 0.0f, last_play_, play_countdown_, PN_PLAY);
        }
        Write(tempo_, offset, frames, last_tempo_, tempo_countdown_);
        Write(play_, offset, frames, last_play_, play_countdown_);
        return 0;
    }

    float* tempo_ = nullptr;
    float* play_ = nullptr;

    float last_tempo_ = 0.0f;
    float last_play_ = -1.0f;
    int32_t tempo_countdown_ = 0;
    int32_t play_countdown_ = 0;
    int32_t block_size_ = 0;
};

const ModuleType kTypes[] = {{
    .name = "QJ_Host_BPM_Plus",
    .unique_id = "HOST_BPM_PLAY_QJ2003a",
    .about = "Host tempo and play status",
    .make_processing = &MakeProcessingPart<Module>,
    .make_gui = &MakeGuiPart<VNGUI_base>,
}};

}  // namespace

VN_SDK_MODULE_EXPORTS(kTypes)
