#pragma once
#include <string_view>
#include <vector>

#include "testkit/EngineHarness.h"

namespace vn::testkit {

// One processing module in the real engine, built without a document: each
// input is either fed by a host input channel (it streams) or given a fixed
// text (volts for an audio pin); the rest keep their pin defaults. The
// outputs chosen are recorded on host output channels.
class ChannelRig {
public:
    explicit ChannelRig(ug_base* module, float sample_rate = 44100.0f, int host_block = 64, int host_inputs = 4,
                        int host_outputs = 4);

    // Before Start. Stream: the pin takes host input `channel`; Set: a fixed
    // value; Record: the output goes to the next host output channel.
    void Stream(int pin, int channel);
    void Set(int pin, std::u16string_view text);
    int Record(int pin);
    // Connects the recorded outputs, gives the other inputs their defaults
    // and starts the engine.
    void Start();

    // Runs `frames` samples in host blocks of the given sizes (cycled; the
    // rig's block size when empty). inputs[c] feeds host channel c and must
    // hold `frames` samples. Returns one vector per recorded output.
    AudioChannels Run(int frames, const AudioChannels& inputs = {}, const std::vector<int>& blocks = {});

    template <class T>
    T* As() const
    {
        return static_cast<T*>(module);
    }
    int HostInputs() const { return host_inputs_; }
    int HostOutputs() const { return host_outputs_; }

    EngineHarness h;
    ug_base* module;

private:
    std::vector<int> recorded_;
    int host_block_;
    int host_inputs_;
    int host_outputs_;
};

}  // namespace vn::testkit
