/*
 * Drives the engine harness block by block and translates between absolute sample times and the
 * offsets within a block that the host interface uses. Modules are wired to the host's MIDI
 * modules before the start, and then Run feeds and collects messages. Without and Only filter such
 * lists by first byte.
 */
#include "testkit/MidiRig.h"

#include <algorithm>
#include <iomanip>
#include <ostream>

#include "engine/ug_vst_in.h"
#include "engine/ug_vst_out.h"
#include "testkit/TestModules.h"

namespace vn::testkit {

void PrintTo(const TimedMessage& m, std::ostream* os)
{
    *os << "{" << m.time << ":";
    // The width applies to one number only and is set again for each byte; std::dec is restored so
    // that the next time does not print in hex.
    for (uint8_t b : m.bytes) *os << " " << std::hex << std::setw(2) << std::setfill('0') << int{b} << std::dec;
    *os << "}";
}

MidiRig::MidiRig(float sample_rate, int declared_block) : h_(sample_rate, declared_block)
{
    h_.AddVstIn(0);
    h_.AddVstOut(0);
}

void MidiRig::FeedMidi(ug_base* module, int pin)
{
    h_.Connect(h_.VstIn(), ug_vst_in::PN_MIDI_OUT, module, pin);
}

void MidiRig::CollectMidi(ug_base* module, int pin)
{
    h_.Connect(module, pin, h_.VstOut(), ug_vst_out::PN_MIDI_IN);
}

ug_signal_recorder* MidiRig::Record(ug_base* module, int pin, size_t capacity)
{
    auto* recorder = h_.Add(new ug_signal_recorder());
    h_.Connect(module, pin, recorder, ug_signal_recorder::PN_IN);
    recorder->Reserve(capacity);
    return recorder;
}

uint32_t MidiRig::Now() const
{
    // The output module's sample clock is the time base for Run; the cast is there because this
    // method is const.
    return const_cast<EngineHarness&>(h_).VstOut()->sample_clock;
}

std::vector<TimedMessage> MidiRig::Run(int frames, const std::vector<TimedMessage>& input,
                                       const std::vector<int>& blocks)
{
    std::vector<TimedMessage> out;
    size_t k = 0;
    while (frames > 0) {
        // Sizes are cycled, raised to at least 1 so the loop ends, and cut to what remains: 700
        // frames with {512, 64} run as 512, 64 and 124.
        const int wanted = blocks.empty() ? 512 : blocks[k++ % blocks.size()];
        const int n = std::min(std::max(wanted, 1), frames);
        const uint32_t start = Now();
        std::vector<HostMidiMessage> in;
        // Times become offsets from the block's start: time 520 in a block starting at 512 is sent
        // at 8. A message timed before Now() or after the run is not sent.
        for (const TimedMessage& m : input)
            if (m.time >= start && m.time < start + static_cast<uint32_t>(n))
                in.push_back({static_cast<int>(m.time - start), m.bytes});
        std::vector<HostMidiMessage> got;
        AudioChannels none_in, none_out;
        h_.ProcessBlock(none_in, none_out, n, in, &got);
        for (HostMidiMessage& m : got) out.push_back({start + static_cast<uint32_t>(m.delta), std::move(m.bytes)});
        frames -= n;
    }
    return out;
}

// The whole first byte is compared, channel included, so skipping 0x90 keeps 0x91. Messages
// without bytes are kept here, while Only drops them.
std::vector<TimedMessage> Without(const std::vector<TimedMessage>& all, std::vector<uint8_t> skip)
{
    std::vector<TimedMessage> out;
    for (const TimedMessage& m : all)
        if (m.bytes.empty() || std::find(skip.begin(), skip.end(), m.bytes[0]) == skip.end()) out.push_back(m);
    return out;
}

std::vector<TimedMessage> Only(const std::vector<TimedMessage>& all, std::vector<uint8_t> keep)
{
    std::vector<TimedMessage> out;
    for (const TimedMessage& m : all)
        if (!m.bytes.empty() && std::find(keep.begin(), keep.end(), m.bytes[0]) != keep.end()) out.push_back(m);
    return out;
}

}  // namespace vn::testkit
