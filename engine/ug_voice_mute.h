#pragma once
#include "engine/ug_base.h"

// "VN Voice Mute": put by the engine between a per-voice output and the
// shared module it feeds. Passes the voice's signal (times "Level"); while
// its voice is suspended its output holds 0, announced static, so the shared
// adder folds the sleeping voice into a constant instead of re-reading a
// stale buffer. "Drum Voice" is set for trigger-group voices; both kinds of
// voice are muted alike. Audio thread after open.
class ug_voice_mute : public ug_base {
public:
    enum Pin { PN_IN = 0, PN_LEVEL = 1, PN_OUT = 2, PN_DRUM_VOICE = 3 };

    static ug_base* CreateInstance() { return new ug_voice_mute(); }
    ug_base* Create() override { return new ug_voice_mute(); }
    const char* GetClassName() const override { return "ug_voice_mute"; }

    void ListPins(PinList& pins) override;
    void Open() override;
    void Suspend() override;
    void Resume() override;
    void OnPlugStateChange(uint32_t time, Connector* from, int state) override;

    bool DrumVoice() const noexcept { return drum_voice_ != 0; }

private:
    void Pass(int offset, int count);
    void PassThenSleep(int offset, int count);
    void Follow(uint32_t time, int state);

    float* input_ = nullptr;
    float* output_ = nullptr;
    float level_ = 1.0f;
    uint8_t drum_voice_ = 0;
};
