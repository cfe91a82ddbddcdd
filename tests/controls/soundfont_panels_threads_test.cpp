// Banks, presets and channels chosen on the GUI thread from the face
// while the engine plays "Soundfont Player" on another: the processing side
// reads the panel's channel records and both sides use the bank's channel
// table at once (the thread-sanitizer tree runs this).
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "registry/IPlug.h"
#include "testkit/EngineHarness.h"
#include "tests/controls/SoundFontPanelRig.h"

TEST(SoundFontPanelThreads, ChoicesWhilePlaying)
{
    soundfont_panel_test::SoundFontFixture f;
    ASSERT_NE(f.panel_module, nullptr);
    f.panel_module->SetValueText(-1, f.small);
    ASSERT_NE(f.panel_module->Bank(), nullptr);
    ASSERT_TRUE(f.WireToPlugIn());
    f.MakeFace();
    EngineHarness h(44100.0f, 32);
    h.BuildFromDocument(f.b.Root());
    h.Top().SetPolyphony(4);
    h.Start();

    std::atomic<bool> done{false};
    std::atomic<bool> finite{true};
    std::thread audio([&] {
        AudioChannels none, o(1, std::vector<float>(32));
        for (int block = 0; block < 3000; ++block) {
            std::vector<HostMidiMessage> midi;
            const auto channel = static_cast<uint8_t>(block / 7 % 4);
            if (block % 7 == 0) midi.push_back({0, {static_cast<uint8_t>(0x90 | channel), 60, 100}});
            if (block % 7 == 5) midi.push_back({0, {static_cast<uint8_t>(0x80 | channel), 60, 0}});
            h.ProcessBlock(none, o, 32, midi);
            for (const float v : o[0])
                if (!std::isfinite(v)) finite = false;
        }
        done = true;
    });
    // The bank and preset menus, the channel menu and the on/off switch, as
    // a user would use them (choices made through the pins from elsewhere
    // in the patch are the engine's plain pin path, not this panel's).
    const std::u16string banks[] = {u"Bank   0", u"Bank   5", u"Bank 128"};
    for (int i = 0; !done; ++i) {
        f.ChooseFromMenu(15, banks[i % 3]);
        const std::vector<Ctl_Soundfont_base::MenuEntry> presets =
            f.panel_module->MenuEntries(Ctl_Soundfont_base::kPresetMenu);
        if (!presets.empty()) f.ChooseFromMenu(27, presets[static_cast<size_t>(i) % presets.size()].text.view());
        f.panel_module->Refresh();
        if (i % 5 == 0) f.ChooseFromMenu(3, i % 10 ? u"Chan  2" : u"Chan  1");
        if (i % 3 == 0) f.Click(50, 5);  // the selected channel on or off
    }
    audio.join();
    EXPECT_TRUE(finite.load());
    for (int c = 0; c < Ctl_Soundfont_base::kChannels; ++c) {
        const Ctl_Soundfont_base::ChannelSetting s = f.panel_module->Setting(c);
        EXPECT_TRUE(s.bank >= 0 && s.bank <= Ctl_Soundfont_base::kHighestBank) << c;
    }
}
