// The RIFF reader and the SoundFont bank on any bytes, and the Soundfont
// Player on whatever bank they make: a refusal, or notes that play without
// reading outside the bank.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/ug_vst_in.h"
#include "engine/ug_vst_out.h"
#include "modules/generators/SoundFontBank.h"
#include "modules/generators/ug_sample_player2.h"
#include "platform/mfc/CMemFile.h"
#include "testkit/EngineHarness.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vn::fuzz::QuietMessages();
    std::vector<uint8_t> bytes(data, data + size);
    auto bank = std::make_shared<SoundFontBank>();
    CMemFile file(bytes.data(), static_cast<unsigned>(bytes.size()));
    if (bank->Load(file) != SoundFontBank::LoadStatus::OK || bank->PresetCount() == 0) return 0;

    EngineHarness h(44100.0f, 64);
    auto* in = h.AddVstIn(0);
    auto* player = h.Add(new ug_sample_player2());
    auto* out = h.AddVstOut(2);
    h.Connect(in, ug_vst_in::PN_MIDI_OUT, player, ug_sample_player2::PN_MIDI_IN);
    h.Connect(player, ug_sample_player2::PN_LEFT_OUT, out, ug_vst_out::PN_FIRST_AUDIO);
    h.Connect(player, ug_sample_player2::PN_RIGHT_OUT, out, ug_vst_out::PN_FIRST_AUDIO + 1);
    h.Top().SetPolyphony(4);
    h.Top().SetPolyphonyReserve(1);
    h.SetValue(player, ug_sample_player2::PN_BANK, u"0");
    h.SetValue(player, ug_sample_player2::PN_PATCH, u"0");
    player->SetBank(bank);
    h.Start();
    AudioChannels none, o(2, std::vector<float>(256));
    // Each preset in turn: a low, a middle and a high note, bent and released.
    const int presets = std::min(bank->PresetCount(), 8);
    for (int p = 0; p < presets; ++p) {
        const auto program = static_cast<uint8_t>(bank->PresetProgram(p) & 0x7F);
        const auto bank_lsb = static_cast<uint8_t>(bank->PresetBank(p) & 0x7F);
        h.ProcessBlock(none, o, 256,
                       {{0, {0xB0, 0, bank_lsb}},
                        {1, {0xC0, program}},
                        {2, {0x90, 24, 100}},
                        {3, {0x90, 60, 60}},
                        {4, {0x90, 100, 127}},
                        {100, {0xE0, 0x00, 0x7F}}});
        h.ProcessBlock(none, o, 256, {{10, {0x80, 24, 0}}, {20, {0x80, 60, 0}}, {30, {0x80, 100, 0}}});
    }
    return 0;
}
