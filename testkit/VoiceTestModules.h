#pragma once
#include <vector>

#include "engine/VoiceListObserver.h"
#include "engine/ug_module.h"
#include "engine/ug_notesource.h"

// A gate-driven gain: Out = Signal x Gain. Both inputs are non-linear, so a
// voice signal on either makes the module per-voice. Streams while an input
// streams; otherwise writes one engine block of the product and sleeps.
class ug_test_vca : public ug_module<ug_test_vca> {
public:
    enum Pin { PN_SIGNAL, PN_GAIN, PN_OUT, PN_COUNT };
    static constexpr const char* kClassName = "ug_test_vca";
    static constexpr auto Pins()
    {
        using M = ug_test_vca;
        return std::array{
            ModulePin<M>{PN_SIGNAL, {.name = u"Signal", .datatype = DT_FSAMPLE}, &M::signal_},
            ModulePin<M>{PN_GAIN, {.name = u"Gain", .datatype = DT_FSAMPLE}, &M::gain_},
            ModulePin<M>{PN_OUT, {.name = u"Out", .direction = DR_OUT, .datatype = DT_FSAMPLE}, &M::out_},
        };
    }

    void Open() override;
    void OnPlugStateChange(uint32_t time, Connector* from, int state) noexcept override;

private:
    void Multiply(int offset, int count) noexcept;
    void MultiplyThenSleep(int offset, int count) noexcept;

    float* signal_ = nullptr;
    float* gain_ = nullptr;
    float* out_ = nullptr;
};

static_assert(PinTableIsValid(ug_test_vca::Pins(), ug_test_vca::PN_COUNT));

// A note source that only drives its voice list.
class ug_test_notesource : public ug_module<ug_test_notesource, ug_notesource> {
public:
    static constexpr const char* kClassName = "ug_test_notesource";
    static constexpr auto Pins() { return BasePins<ug_test_notesource>(); }
};

// Records what a voice list publishes, in order.
class VoiceValueRecorder : public VoiceListObserver {
public:
    struct Entry {
        char kind;  // 'a' VoiceActive, 'i' VoiceId, 'g' Gate, 's' voice start
        uint32_t time;
        int voice;    // voice number; key for starts
        float value;  // value; key for ids; retrigger for starts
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
