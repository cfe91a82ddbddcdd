#pragma once
#include <array>
#include <cstdint>

#include "engine/ug_module.h"
#include "modules/delays/FeedbackDelayPair.h"
#include "registry/ModuleTypeRecord.h"

class ug_feedback_delay_out;

// "Feedback Delay", send half: takes "Audio In" and copies each block of
// it into the return half's "Audio Out" buffer, which the modules after it
// read one engine block later. Its own outputs carry no wires: they are
// forwarded to the return half's. Forwards its input's stream states to
// the return half one block later. Units of 10 V.
class ug_feedback_delay : public ug_module<ug_feedback_delay> {
public:
    enum Pin { PN_AUDIO_IN, PN_AUDIO_OUT, PN_DELAY_TIME_OUT, PN_COUNT };
    static constexpr const char* kClassName = "ug_feedback_delay";
    static constexpr auto Pins()
    {
        using M = ug_feedback_delay;
        return std::array{
            AudioIn<M>(PN_AUDIO_IN, u"Audio In", &M::audio_in_, u"0", IO_LINEAR_INPUT),
            ModulePin<M>{PN_AUDIO_OUT,
                         {.name = u"Audio Out", .direction = DR_OUT, .datatype = DT_FSAMPLE, .default_text = u"5"},
                         &M::audio_out_},
            ModulePin<M>{PN_DELAY_TIME_OUT,
                         {.name = u"Delay Time Out",
                          .direction = DR_OUT,
                          .datatype = DT_FSAMPLE,
                          .default_text = u"5",
                          .notes = u"The delay in milliseconds that this module adds to the signal (OUTPUT ONLY)."},
                         &M::delay_time_out_},
        };
    }
    static constexpr ModuleTypeRecord kType{u"Feedback Delay", NAME_FEEDBACK_DELAY, GROUP_SPECIAL, MI_STRUCTURE_VIEW,
                                            &CreateInstance};
    // The first static report after construction is always forwarded.
    static constexpr float kNoStaticValue = -123456.0f;

    void Open() override;
    void OnPlugStateChange(uint32_t time, Connector* from, int state) noexcept override;
    void PropagateVoiceDownstream() override;
    void PropagateGroupDownstream(int id) override;
    void ConnectClone(ug_base* original, const feedback_pair::ClonePass& pass) override;

    // GUI thread, while the graph is built: makes `ret` this half's return half.
    void JoinPartner(ug_feedback_delay_out& ret);
    ug_feedback_delay_out* Partner() const noexcept { return partner_; }
    void SetPartner(ug_feedback_delay_out* ret) noexcept { partner_ = ret; }

private:
    void CopyToPartner(int offset, int count) noexcept;
    void CopyToPartnerThenSleep(int offset, int count) noexcept;
    void ForwardState(uint32_t time, int state) noexcept;

    ug_feedback_delay_out* partner_ = nullptr;
    float* audio_in_ = nullptr;
    float* audio_out_ = nullptr;
    float* delay_time_out_ = nullptr;
    float last_static_ = kNoStaticValue;
    int last_state_ = ST_STOP;
};

// "Feedback Delay", return half: owns "Audio Out", which the send half
// fills, and "Delay Time Out", the engine block in milliseconds (1 V per
// millisecond). It has no wired input, so the graph places it before the
// modules it feeds. Sleeps but for the stream states the send half
// forwards. Not a registered type: its document module makes it.
class ug_feedback_delay_out : public ug_module<ug_feedback_delay_out> {
public:
    enum Pin { PN_PLACEHOLDER, PN_AUDIO_OUT, PN_DELAY_TIME_OUT, PN_COUNT };
    static constexpr const char* kClassName = "ug_feedback_delay_out";
    static constexpr auto Pins()
    {
        using M = ug_feedback_delay_out;
        // Pin 0 only keeps the pin numbers equal to the document module's.
        return std::array{
            ModulePin<M>{PN_PLACEHOLDER, {.datatype = DT_ENUM, .default_text = u"0"}, &M::placeholder_},
            ModulePin<M>{PN_AUDIO_OUT,
                         {.name = u"Audio Out", .direction = DR_OUT, .datatype = DT_FSAMPLE, .default_text = u"5"},
                         &M::audio_out_},
            ModulePin<M>{PN_DELAY_TIME_OUT,
                         {.name = u"Delay Time Out", .direction = DR_OUT, .datatype = DT_FSAMPLE, .default_text = u"5"},
                         &M::delay_time_out_},
        };
    }

    ug_feedback_delay_out();
    void HandleEvent(VarnolaEvent* e) noexcept override;
    void Open() override;
    void PropagateVoiceUpstream() override;
    void PropagateGroupUpstream(int id) override;
    void ConnectClone(ug_base* original, const feedback_pair::ClonePass& pass) override;

    ug_feedback_delay* Partner() const noexcept { return partner_; }
    void SetPartner(ug_feedback_delay* send) noexcept { partner_ = send; }
    // The block the send half fills; null before Open.
    float* AudioOutBuffer() const noexcept { return audio_out_; }

private:
    void WriteDelayTime(int offset, int count) noexcept;

    float* audio_out_ = nullptr;
    float* delay_time_out_ = nullptr;
    ug_feedback_delay* partner_ = nullptr;
    int16_t placeholder_ = 0;
};

static_assert(PinTableIsValid(ug_feedback_delay::Pins(), ug_feedback_delay::PN_COUNT));
static_assert(PinTableIsValid(ug_feedback_delay_out::Pins(), ug_feedback_delay_out::PN_COUNT));
