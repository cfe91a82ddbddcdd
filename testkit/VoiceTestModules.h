#pragma once
#include <vector>

#include "engine/VoiceListObserver.h"
#include "engine/ug_base.h"

// A gate-driven gain: Out = Signal x Gain. Both inputs are non-linear, so a
// voice signal on either makes the module per-voice. Streams while an input
// streams; otherwise writes one engine block of the product and sleeps.
class ug_test_vca : public ug_base {
public:
    enum Pin { PN_SIGNAL = 0, PN_GAIN = 1, PN_OUT = 2 };

    ug_base* Create() override { return new ug_test_vca(); }
    const char* GetClassName() const override { return "ug_test_vca"; }
    void ListPins(PinList& pins) override;
    void Open() override;
    void OnPlugStateChange(uint32_t time, Connector* from, int state) override;

private:
    void Multiply(int offset, int count);
    void MultiplyThenSleep(int offset, int count);

    float* signal_ = nullptr;
    float* gain_ = nullptr;
    float* out_ = nullptr;
};

// Records what a voice list publishes, in order.
class VoiceValueRecorder : public VoiceListObserver {
public:
    struct Entry {
        char kind;   // 'a' VoiceActive, 'i' VoiceId, 'g' Gate, 's' voice start
        uint32_t time;
        int voice;   // voice number; key for starts
        float value; // value; key for ids; retrigger for starts
        bool operator==(const Entry&) const = default;
    };
    void SetVoiceActive(uint32_t t, int v, float x) override { log.push_back({'a', t, v, x}); }
    void SetVoiceId(uint32_t t, int v, int key) override { log.push_back({'i', t, v, static_cast<float>(key)}); }
    void SetGate(uint32_t t, int v, float x) override { log.push_back({'g', t, v, x}); }
    void StartVoice(uint32_t t, int key, bool, bool retrigger) override
    {
        log.push_back({'s', t, key, retrigger ? 1.0f : 0.0f});
    }
    EventProcessor* DeferredActionTarget() override { return nullptr; }

    std::vector<Entry> log;
};
