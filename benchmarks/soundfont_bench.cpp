// Cost per voice-sample of the Soundfont Player: 1, 16 and 64 voices of
// Debian's General MIDI bank, each holding a note of a preset whose zones
// loop and sustain, so every voice reads its looped sample through the
// 8-tap interpolator under its envelope for the whole run. The timed loop
// drives the engine directly, as the plug-in's process call does.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/ug_vst_in.h"
#include "engine/ug_vst_out.h"
#include "modules/generators/SoundFontBank.h"
#include "modules/generators/ug_sample_player2.h"
#include "platform/mfc/CFile.h"
#include "testkit/EngineHarness.h"

namespace {

constexpr int kBlock = 64;
constexpr int kLowKey = 36;

std::shared_ptr<SoundFontBank> Bank()
{
    static const std::shared_ptr<SoundFontBank> bank = [] {
        auto b = std::make_shared<SoundFontBank>();
        CFile file;
        if (!file.Open(CString(u"/usr/share/sounds/sf2/TimGM6mb.sf2"), CFile::modeRead) ||
            b->Load(file) != SoundFontBank::LoadStatus::OK)
            return std::shared_ptr<SoundFontBank>();
        return b;
    }();
    return bank;
}

// The first preset of bank 0 whose zone for every key of 36..99 loops and
// sustains.
int LoopingProgram(SoundFontBank& bank)
{
    for (int program = 0; program < 128; ++program) {
        bank.SetChannelBank(15, 0);
        bank.SetChannelPreset(15, program);
        bool all = true;
        for (int key = kLowKey; key < kLowKey + 64 && all; ++key) {
            const Jzone* z = bank.FindZone(15, key, 100);
            all = z && z->sample.mode == MODE_LOOP && z->sustain_level > 0.0f;
        }
        if (all) return program;
    }
    return 0;
}

void BM_SoundFontVoices(benchmark::State& state)
{
    const auto bank = Bank();
    if (!bank) {
        state.SkipWithError("TimGM6mb.sf2 is not installed");
        return;
    }
    const int voices = static_cast<int>(state.range(0));
    const int program = LoopingProgram(*bank);
    EngineHarness h(44100.0f, kBlock);
    auto* in = h.AddVstIn(0);
    auto* player = h.Add(new ug_sample_player2());
    auto* out = h.AddVstOut(2);
    h.Connect(in, ug_vst_in::PN_MIDI_OUT, player, ug_sample_player2::PN_MIDI_IN);
    h.Connect(player, ug_sample_player2::PN_LEFT_OUT, out, ug_vst_out::PN_FIRST_AUDIO);
    h.Connect(player, ug_sample_player2::PN_RIGHT_OUT, out, ug_vst_out::PN_FIRST_AUDIO + 1);
    h.Top().SetPolyphony(voices);
    h.Top().SetPolyphonyReserve(0);
    h.SetValue(player, ug_sample_player2::PN_BANK, u"0");
    h.SetValue(player, ug_sample_player2::PN_PATCH, CString::FromUtf8(std::to_string(program)).view());
    player->SetBank(bank);
    h.Start();
    std::vector<HostMidiMessage> notes;
    for (int v = 0; v < voices; ++v) notes.push_back({0, {0x90, static_cast<uint8_t>(kLowKey + v), 100}});
    AudioChannels none, o(2, std::vector<float>(kBlock));
    h.ProcessBlock(none, o, kBlock, notes);
    // Past every attack and decay: the voices sustain on their loops.
    for (int i = 0; i < 44100 * 2 / kBlock; ++i) h.ProcessBlock(none, o, kBlock);
    std::vector<float> left(kBlock), right(kBlock);
    float* outputs[2] = {left.data(), right.data()};
    for (auto _ : state) {
        out->SetHostBuffers(outputs, 2);
        in->SetHostBuffers(nullptr, 0);
        h.Master().Process(kBlock);
        benchmark::DoNotOptimize(left.data());
    }
    state.SetItemsProcessed(state.iterations() * voices * kBlock);
    state.counters["voices"] = voices;
    state.counters["ns_per_voice_sample"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * voices * kBlock,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SoundFontVoices)->Arg(1)->Arg(16)->Arg(64);

}  // namespace
