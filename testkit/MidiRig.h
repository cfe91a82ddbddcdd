#pragma once
// The headless engine around MIDI modules: the host's MIDI goes into the
// modules' MIDI inputs, their MIDI outputs come back to the host, and both
// directions carry absolute sample times, so that a test compares what a
// module sent against a table whatever the host's block sizes.
#include <cstdint>
#include <string_view>
#include <vector>

#include "testkit/EngineHarness.h"

class ug_base;
class ug_signal_recorder;

namespace vn::testkit {

// A MIDI message at an absolute sample time.
struct TimedMessage {
    uint32_t time = 0;
    std::vector<uint8_t> bytes;
    bool operator==(const TimedMessage&) const = default;
};

void PrintTo(const TimedMessage& m, std::ostream* os);

class MidiRig {
public:
    explicit MidiRig(float sample_rate = 44100.0f, int declared_block = 512);

    // Adds a module built from its pin list (GUI thread, before Start).
    template <class T>
    T* Add(T* module)
    {
        h_.Add(module);
        return module;
    }
    // The host's MIDI reaches this input pin of the module.
    void FeedMidi(ug_base* module, int pin);
    // This MIDI output pin of the module reaches the host.
    void CollectMidi(ug_base* module, int pin);
    // Records an audio output pin (up to `capacity` samples).
    ug_signal_recorder* Record(ug_base* module, int pin, size_t capacity);
    void SetValue(ug_base* module, int pin, std::u16string_view text) { h_.SetValue(module, pin, text); }

    void Start() { h_.Start(); }
    // Runs `frames` samples in host blocks of the given sizes (cycled),
    // sending `input` (each message in the block that holds its time) and
    // appending what reaches the host to the answer.
    std::vector<TimedMessage> Run(int frames, const std::vector<TimedMessage>& input = {},
                                  const std::vector<int>& blocks = {512});
    // The absolute time of the next sample to run.
    uint32_t Now() const;

    EngineHarness& Harness() noexcept { return h_; }

private:
    EngineHarness h_;
};

// The messages of `all` whose first byte is not one of `skip`.
std::vector<TimedMessage> Without(const std::vector<TimedMessage>& all, std::vector<uint8_t> skip);
// The messages of `all` whose first byte is one of `keep`.
std::vector<TimedMessage> Only(const std::vector<TimedMessage>& all, std::vector<uint8_t> keep);

}  // namespace vn::testkit
