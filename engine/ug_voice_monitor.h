#pragma once
#include "engine/ug_adder2.h"

class Voice;

// "VoiceMonitor": the engine puts one into every voice, wired to the outputs
// that carry the voice's sound out of it. Once none of them streams and the
// key was released more than 3 samples ago, it asks the voice's note source
// to deactivate the voice at the end of the run, and one engine block later
// to suspend it. Runs last in every block (sort order 0). Audio thread.
class ug_voice_monitor : public ug_module<ug_voice_monitor, ug_adder2> {
public:
    static constexpr int kReleaseGrace = 3;
    static constexpr const char* kClassName = "ug_voice_monitor";
    static constexpr auto Pins() { return BasePins<ug_voice_monitor>(); }

    ug_voice_monitor() { sort_order = 0; }
    ug_base* Clone() override;

    void Open() override;
    void Process(int offset, int count) noexcept override;
    void HandleEvent(VarnolaEvent* e) noexcept override;

    void SetVoice(Voice* v) noexcept { voice_ = v; }
    Voice* GetVoice() const noexcept { return voice_; }
    void SetPolyphonic() noexcept { ug_base::SetPolyphonic(true); }
    bool InputsStreaming() const noexcept { return inputs_streaming_ != 0; }

private:
    Voice* voice_ = nullptr;  // not owned
    int inputs_streaming_ = 2;
    int countdown_ = 0;
    bool deactivated_ = false;
};
