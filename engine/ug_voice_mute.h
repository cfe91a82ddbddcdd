#pragma once
#include "engine/ug_module.h"

// "VN Voice Mute": put by the engine between a per-voice output and the
// shared module it feeds. Passes the voice's signal (times "Level"); while
// its voice is suspended its output holds 0, announced static, so the shared
// adder folds the sleeping voice into a constant instead of re-reading a
// stale buffer. "Drum Voice" is set for trigger-group voices; both kinds of
// voice are muted alike. Audio thread after open.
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

private:
    void Pass(int offset, int count) noexcept;
    void PassThenSleep(int offset, int count) noexcept;
    void Follow(uint32_t time, int state);

    float* input_ = nullptr;
    float* output_ = nullptr;
    float level_ = 1.0f;
    uint8_t drum_voice_ = 0;
};

static_assert(PinTableIsValid(ug_voice_mute::Pins(), ug_voice_mute::PN_COUNT));
