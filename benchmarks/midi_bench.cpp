// The Standard MIDI File reader's check of a whole file, and the player
// playing a dense file in the engine (its wake routine runs only where a
// clock or an event is due, decoding in place).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/ug_vst_out.h"
#include "modules/midi/MidiFileImage.h"
#include "modules/midi/ug_midi_player.h"
#include "testkit/EngineHarness.h"
#include "testkit/TempFolder.h"

namespace {

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

// 16 tracks, each a note on and off on every tick (running status), at
// division 480: 2400 ticks a second at 300 bpm.
std::vector<uint8_t> DenseFile(int ticks)
{
    std::vector<uint8_t> file{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 16, 0x01, 0xE0};
    for (int t = 0; t < 16; ++t) {
        std::vector<uint8_t> track{0x00, 0xFF, 0x51, 0x03, 0x03, 0x0D, 0x40};  // 200000 us: 300 bpm
        track.insert(track.end(), {0x00, static_cast<uint8_t>(0x90 | t), 60, 100});
        for (int i = 0; i < ticks; ++i) track.insert(track.end(), {0x01, 60, 0, 0x00, 60, 100});
        track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});
        file.insert(file.end(), {'M', 'T', 'r', 'k'});
        Put32(file, static_cast<uint32_t>(track.size()));
        file.insert(file.end(), track.begin(), track.end());
    }
    return file;
}

void BM_MidiFileCheck(benchmark::State& state)
{
    const std::vector<uint8_t> file = DenseFile(10000);
    for (auto _ : state) benchmark::DoNotOptimize(MidiFileImageFromBytes(file, u"dense", u"bench"));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(file.size()));
}
BENCHMARK(BM_MidiFileCheck);

void BM_MidiPlayerDense(benchmark::State& state)
{
    vn::testkit::TempFolder folder;
    {
        const std::vector<uint8_t> file = DenseFile(2400 * 60);
        std::ofstream out(folder / "dense.mid", std::ios::binary);
        out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    }
    EngineHarness h(44100.0f, 512);
    h.Host().data_folder = folder.Path().u16string() + u"/";
    auto* player = h.Add(new ug_midi_player());
    h.AddVstOut(0);
    h.Connect(player, ug_midi_player::PN_MIDI_OUT, h.VstOut(), ug_vst_out::PN_MIDI_IN);
    h.SetValue(player, ug_midi_player::PN_FILE_NAME, u"dense");
    h.SetValue(player, ug_midi_player::PN_LOOP_MODE, u"1");
    h.Start();
    AudioChannels none;
    std::vector<HostMidiMessage> midi;
    int64_t messages = 0;
    for (auto _ : state) {
        h.ProcessBlock(none, none, 512, {}, &midi);
        messages += static_cast<int64_t>(midi.size());
        midi.clear();
    }
    state.SetItemsProcessed(state.iterations() * 512);
    state.counters["ns_per_message"] =
        benchmark::Counter(static_cast<double>(messages), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MidiPlayerDense);

}  // namespace
