/*
 * Places one module between a host input and a host output module of an EngineHarness and pushes
 * planar audio through it block by block. Wiring comes first, then Start, then Run: Record only
 * notes pins in recorded_, Start turns that list into wires, and Run uses its order to pick the
 * host channels it returns.
 */
#include "testkit/ChannelRig.h"

#include <algorithm>
#include <stdexcept>

#include "engine/ug_vst_in.h"
#include "engine/ug_vst_out.h"

namespace vn::testkit {

ChannelRig::ChannelRig(ug_base* m, float sample_rate, int host_block, int host_inputs, int host_outputs)
    : h(sample_rate, host_block),
      module(m),
      host_block_(host_block),
      host_inputs_(host_inputs),
      host_outputs_(host_outputs)
{
    h.AddVstIn(host_inputs);
    h.AddVstOut(host_outputs);
    h.Add(module);
}

void ChannelRig::Stream(int pin, int channel)
{
    if (channel < 0 || channel >= host_inputs_) throw std::out_of_range("host input channel");
    h.Connect(h.VstIn(), ug_vst_in::PN_FIRST_AUDIO + channel, module, pin);
}

void ChannelRig::Set(int pin, std::u16string_view text)
{
    h.SetValue(module, pin, text);
}

// The index returned is both the host output channel that Start wires and the position in Run's
// result: 0 for the first call, 1 for the second.
int ChannelRig::Record(int pin)
{
    if (static_cast<int>(recorded_.size()) >= host_outputs_) throw std::out_of_range("host output channels");
    recorded_.push_back(pin);
    return static_cast<int>(recorded_.size()) - 1;
}

void ChannelRig::Start()
{
    for (size_t c = 0; c < recorded_.size(); ++c)
        h.Connect(module, recorded_[c], h.VstOut(), ug_vst_out::PN_FIRST_AUDIO + static_cast<int>(c));
    h.SetDefaults(module);
    h.Start();
}

AudioChannels ChannelRig::Run(int frames, const AudioChannels& inputs, const std::vector<int>& blocks)
{
    AudioChannels result(recorded_.size(), std::vector<float>(static_cast<size_t>(frames)));
    AudioChannels in(inputs.size()), out(static_cast<size_t>(host_outputs_));
    int done = 0;
    for (size_t k = 0; done < frames; ++k) {
        const int wanted = blocks.empty() ? host_block_ : std::max(blocks[k % blocks.size()], 1);
        // The last block is cut to what remains: 150 frames at a block size of 64 run as 64, 64
        // and 22.
        const int n = std::min(wanted, frames - done);
        for (size_t c = 0; c < inputs.size(); ++c) in[c].assign(inputs[c].begin() + done, inputs[c].begin() + done + n);
        for (auto& ch : out) ch.assign(static_cast<size_t>(n), 0.0f);
        h.ProcessBlock(in, out, n);
        for (size_t c = 0; c < recorded_.size(); ++c) std::copy(out[c].begin(), out[c].end(), result[c].begin() + done);
        done += n;
    }
    return result;
}

}  // namespace vn::testkit
