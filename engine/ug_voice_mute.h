#pragma once
#include "engine/ug_module.h"

class Voice;

// "VN Voice Mute": put by the engine between a per-voice output and the
// shared module it feeds. Passes the voice's signal (times "Level") from the
// sample its voice takes a note on; while the voice holds no note (never
// played since it opened or woke) and while it is suspended the output holds
// 0, announced static. So a voice that was never played adds nothing to the
// shared adder, even behind an oscillator that streams from its open on, and
// its voice monitor sees it fall quiet and retires it. "Drum Voice" is set
// for trigger-group voices; both kinds of voice are muted alike. A mute that
// belongs to no voice passes its input. Audio thread after open.
class ug_voice_mute : public ug_module<ug_voice_mute> {
public:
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
    // True from the sample its voice took a note on until the voice sleeps.
    bool Passing() const noexcept { return passing_; }

private:
    void Hold(int offset, int count) noexcept;
    void Pass(int offset, int count) noexcept;
    void PassThenSleep(int offset, int count) noexcept;
    void Follow(uint32_t time, int state);
    int InputState() const noexcept;

    float* input_ = nullptr;
    float* output_ = nullptr;
    float level_ = 1.0f;
    uint8_t drum_voice_ = 0;
    Voice* voice_ = nullptr;  // not owned; null outside a voice list
    bool passing_ = false;
};

static_assert(PinTableIsValid(ug_voice_mute::Pins(), ug_voice_mute::PN_COUNT));
