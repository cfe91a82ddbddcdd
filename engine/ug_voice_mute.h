#pragma once
#include "engine/ug_module.h"

class Voice;
class VoiceList;

// "VN Voice Mute": put by the engine between a per-voice output and the
// shared module it feeds. Passes the voice's signal (times "Level") from the
// sample its voice takes a note on; the output holds 0, announced static,
// while the voice holds no note (never played since it opened or woke) and
// while it is suspended. So a voice that was never played adds nothing to the
// shared adder, even behind an oscillator that streams from its open on, and
// its voice monitor sees it fall quiet and retires it.
//
// An ending voice (stolen, or its note killed) sounds out, unless a note
// waits for a voice: then the mute fades it out within kEndFade seconds and
// holds 0, so that a voice whose sound never ends by itself (an oscillator
// with no envelope) is still retired and the waiting note plays.
//
// "Drum Voice" is set when the note source is flagged as a drum trigger, as
// every "Midi to CV" is; both kinds of voice are muted alike. A mute that
// belongs to no voice passes its input. Audio thread after open.
class ug_voice_mute : public ug_module<ug_voice_mute> {
public:
    static constexpr float kEndFade = 0.005f;  // seconds
    enum Pin { PN_IN, PN_LEVEL, PN_OUT, PN_DRUM_VOICE, PN_COUNT };
    static constexpr const char* kClassName = "ug_voice_mute";
    static constexpr auto Pins()
    {
        using M = ug_voice_mute;
        return std::array{
            AudioIn<M>(PN_IN, u"Signal In", &M::input_, u"0", IO_LINEAR_INPUT),
            ModulePin<M>{PN_LEVEL,
                         {.name = u"Level", .datatype = DT_FLOAT, .default_text = u"1", .flags = IO_PRIVATE},
                         &M::level_},
            ModulePin<M>{PN_OUT, {.name = u"Signal Out", .direction = DR_OUT, .datatype = DT_FSAMPLE}, &M::output_},
            ModulePin<M>{PN_DRUM_VOICE,
                         {.name = u"Drum Voice", .datatype = DT_BOOL, .default_text = u"0", .flags = IO_PRIVATE},
                         &M::drum_voice_},
        };
    }

    void Open() override;
    void Suspend() noexcept override;
    void Resume() noexcept override;
    void OnPlugStateChange(uint32_t time, Connector* from, int state) noexcept override;

    bool DrumVoice() const noexcept { return drum_voice_ != 0; }

private:
    void Hold(int offset, int count) noexcept;
    void Pass(int offset, int count) noexcept;
    void PassThenSleep(int offset, int count) noexcept;
    void Write(int offset, int count) noexcept;
    void Copy(int offset, int count) noexcept;
    void FadeOut(int offset, int count) noexcept;
    void Follow(uint32_t time, int state);
    void StartHolding() noexcept;
    int InputState() const noexcept;
    bool EndWanted() const noexcept;

    float* input_ = nullptr;
    float* output_ = nullptr;
    float level_ = 1.0f;
    uint8_t drum_voice_ = 0;
    Voice* voice_ = nullptr;           // not owned; null outside a voice list
    const VoiceList* list_ = nullptr;  // not owned; the voice's list
    bool passing_ = false;             // from the note's sample until the voice sleeps or has faded out
    int fade_length_ = 1;              // samples
    int fade_left_ = 0;                // samples of the end fade still to go; 0 = none
};

static_assert(PinTableIsValid(ug_voice_mute::Pins(), ug_voice_mute::PN_COUNT));
