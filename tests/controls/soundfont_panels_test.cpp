// "Soundfont Oscillator" and "Soundfont Player" panels: the settings part
// of their value text, loading banks (and failing to), the bank and preset
// menus and pins, the faces, stored projects, and a choice from the menus
// reaching what the player plays in the engine.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "controls/SoundFontPanels.h"
#include "document/DocumentCodes.h"
#include "engine/ug_vst_out.h"
#include "gui/CMyOwnerDrawn.h"
#include "gui/ContextMenuBuilder.h"
#include "gui/GuiState.h"
#include "gui/SkinFontInfo.h"
#include "gui/SkinList.h"
#include "modules/generators/ug_sample_player2.h"
#include "platform/mfc/CFile.h"
#include "platform/text/Utf.h"
#include "platform/wnd/Input.h"
#include "platform/wnd/Menus.h"
#include "platform/wnd/Messaging.h"
#include "platform/wnd/ModalServices.h"
#include "platform/wnd/Roots.h"
#include "registry/IPlug.h"
#include "registry/ModuleRegistry.h"
#include "shell/CVarnolaAppBase.h"
#include "shell/Startup.h"
#include "testkit/EngineHarness.h"
#include "testkit/GoldenImage.h"
#include "testkit/MessageCapture.h"
#include "testkit/PanelRig.h"
#include "testkit/ProjectBuilder.h"
#include "testkit/SkinSample.h"
#include "testkit/SoundFontBytes.h"
#include "testkit/TempFolder.h"
#include "tests/controls/ControlRig.h"
#include "tests/controls/SoundFontPanelRig.h"

using Setting = Ctl_Soundfont_base::ChannelSetting;
using Settings = Ctl_Soundfont_base::ChannelSettings;
using Entry = Ctl_Soundfont_base::MenuEntry;
using Kind = vn::wnd::MouseEvent::Kind;
using soundfont_panel_test::SmallBank;
using soundfont_panel_test::SoundFontFixture;
using soundfont_panel_test::WriteFile;
using vn::testkit::PinNamed;

namespace {

constexpr const char16_t* kTimGM6mb = u"/usr/share/sounds/sf2/TimGM6mb.sf2";

Settings Defaults()
{
    return Settings{};
}

// The settings text of 16 channels, each as given.
std::u16string Text(const Settings& s)
{
    return Ctl_Soundfont_base::FormatSettings(s).str();
}

}  // namespace

TEST(SoundFontSettings, FieldsAreReadUpToTheFirstShortOrDamagedOne)
{
    Settings varied = Defaults();
    varied[0] = {5, 3, true};
    varied[1] = {128, 127, false};
    varied[9] = {128, 0, true};
    varied[15] = {255, -1, false};
    const std::u16string full = Text(varied);
    ASSERT_EQ(full.size(), 161u);
    // The text up to channel 3's field (4 fields read), then what follows.
    const std::u16string three = full.substr(0, 1 + 3 * 10);
    const std::u16string pad(140, u' ');  // keeps a cut text above the short form's length
    Settings first_three = Defaults();
    first_three[0] = varied[0];
    first_three[1] = varied[1];

    Settings no_last = varied;
    no_last[15] = Setting{};

    struct Case {
        const char* what;
        std::u16string text;
        std::optional<Settings> settings;
    };
    const Case cases[] = {
        {"a full text", full, varied},
        {"the empty text", u"", std::nullopt},
        {"127 characters: the short form", full.substr(0, 127), std::nullopt},
        {"cut inside a bank number", three + u"12" + pad.substr(0, 100) + u"z", first_three},
        {"a letter in a bank", three + u" x5   0 1," + pad, first_three},
        {"a letter in a preset", three + u"  5  1x 1," + pad, first_three},
        {"a bank beyond a byte", three + u"999   0 1," + pad, first_three},
        {"a flag that is no digit", three + u"  5   0 y," + pad, first_three},
        {"a number split by a space", three + u"  5 1 2 1," + pad, first_three},
        {"the last field missing", full.substr(0, 151), no_last},
        {"cut inside the last preset", full.substr(0, 156), no_last},
    };
    for (const Case& c : cases) {
        const std::optional<Settings> got = Ctl_Soundfont_base::ParseSettings(c.text);
        EXPECT_EQ(got.has_value(), c.settings.has_value()) << c.what;
        if (!got || !c.settings) continue;
        for (int i = 0; i < 16; ++i) EXPECT_EQ((*got)[i], (*c.settings)[i]) << c.what << ", channel " << i;
    }
    // Seeded texts of the field characters, cut anywhere: read without
    // harm, every value inside what a record holds.
    std::mt19937 random(36);
    const std::u16string alphabet = u" 0123456789-,x";
    for (int round = 0; round < 2000; ++round) {
        std::u16string text(static_cast<size_t>(random() % 200), u' ');
        for (char16_t& ch : text) ch = alphabet[random() % alphabet.size()];
        if (round % 2) text = full.substr(0, random() % full.size()) + text;
        const std::optional<Settings> read = Ctl_Soundfont_base::ParseSettings(text);
        if (!read) continue;
        for (const Setting& channel : *read) {
            EXPECT_TRUE(channel.bank >= 0 && channel.bank <= 255);
            EXPECT_TRUE(channel.preset >= -128 && channel.preset <= 127);
        }
    }
    // A field without its flag takes the previous channel's.
    std::u16string no_flag = full;
    no_flag.replace(1 + 10 * 2, 9, u"  7   8");  // channel 2 after channel 1, which is off
    const std::optional<Settings> got = Ctl_Soundfont_base::ParseSettings(no_flag + pad);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ((*got)[2], (Setting{7, 8, false}));
    EXPECT_EQ((*got)[3], varied[3]);
}

TEST(SoundFontPanel, FileNameAloneLoadsAndBecomesTheNameWithSixteenSettings)
{
    SoundFontFixture f;
    ASSERT_NE(f.panel_module, nullptr);
    vn::testkit::MessageCapture boxes;
    f.panel_module->SetValueText(-1, f.small);
    ASSERT_NE(f.panel_module->Bank(), nullptr);
    EXPECT_EQ(f.panel_module->LoadedFileName(), f.small);
    Settings expected = Defaults();
    expected[9].bank = 128;
    EXPECT_EQ(f.panel_module->GetValueText(-1), f.small + Ctl_Soundfont_base::FormatSettings(expected));
    for (int c = 0; c < 16; ++c) EXPECT_EQ(f.panel_module->Setting(c), expected[c]) << c;
    EXPECT_EQ(f.panel_module->Bank()->Channel(9).bank.load(), 128);
    EXPECT_EQ(PinNamed(f.panel_module, CString(u"Bank"))->GetDefault(), u"0");
    EXPECT_EQ(boxes.Count(), 0u);

    // The same name again keeps the bank; a full value sets the channels.
    const SoundFontBank* bank = f.panel_module->Bank();
    Settings chosen = expected;
    chosen[0] = {5, 3, true};
    chosen[4] = {0, 2, false};
    f.panel_module->SetValueText(-1, f.small + Ctl_Soundfont_base::FormatSettings(chosen));
    EXPECT_EQ(f.panel_module->Bank(), bank);
    EXPECT_EQ(f.panel_module->Setting(0), chosen[0]);
    EXPECT_EQ(f.panel_module->Bank()->Channel(4).program.load(), 2);
    EXPECT_EQ(f.panel_module->Bank()->Channel(4).enabled.load(), 0);

    // A damaged settings part ends at the damage and never reads past it.
    f.panel_module->SetValueText(-1, f.small + CString(u",  5   3 1,  0   2,") + CString(u'?', 130));
    EXPECT_EQ(f.panel_module->Setting(0), (Setting{5, 3, true}));
    EXPECT_EQ(f.panel_module->Setting(1), (Setting{0, 2, true}));
    EXPECT_EQ(f.panel_module->Bank(), bank);
}

TEST(SoundFontPanel, BanksThatCannotLoadSayWhyAndLeaveNoBank)
{
    SoundFontFixture f;
    ASSERT_NE(f.panel_module, nullptr);
    std::vector<uint8_t> cut = SmallBank();
    cut.resize(cut.size() / 2);
    WriteFile(f.folder / "cut.sf2", cut);
    WriteFile(f.folder / "text.sf2", {'n', 'o', 't', ' ', 'a', ' ', 'b', 'a', 'n', 'k'});
    const auto path = [&](const char* name) {
        return CString(vn::text::Utf8ToUtf16((f.folder / name).string()).c_str());
    };
    for (const CString& name : {path("missing.sf2"), path("cut.sf2"), path("text.sf2")}) {
        f.panel_module->SetValueText(-1, f.small);
        ASSERT_NE(f.panel_module->Bank(), nullptr);
        vn::testkit::MessageCapture boxes;
        f.panel_module->SetValueText(-1, name + CString(u",  0   0 1,"));
        EXPECT_EQ(f.panel_module->Bank(), nullptr) << name.ToUtf8();
        EXPECT_TRUE(f.panel_module->LoadedFileName().IsEmpty());
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Last().text, (CString(u"Sf: Can't load file: ") + name).str());
        EXPECT_EQ(boxes.Last().Icon(), vn::win::MessageIcon::Information);
        EXPECT_EQ(f.panel_module->GetAutoEnumList(PinNamed(f.panel_module, CString(u"Bank")), CString()), u"<none>");
    }
}

TEST(SoundFontPanel, MenusListUsableBanksAndPlayablePresets)
{
    SoundFontFixture f;
    ASSERT_NE(f.panel_module, nullptr);
    f.panel_module->SetValueText(-1, f.small);
    using MenuKind = Ctl_Soundfont_base::MenuKind;
    IPlug* bank_pin = PinNamed(f.panel_module, CString(u"Bank"));
    IPlug* patch_pin = PinNamed(f.panel_module, CString(u"Patch"));
    ASSERT_TRUE(bank_pin && patch_pin);

    const std::vector<Entry> banks{{0, CString(u"Bank   0")}, {5, CString(u"Bank   5")}, {128, CString(u"Bank 128")}};
    EXPECT_EQ(f.panel_module->MenuEntries(MenuKind::kBankMenu), banks);
    const std::vector<Entry> presets{
        {0, CString(u"  1 - Piano")}, {2, CString(u"  3 - Organ")}, {5, CString(u"  6 - Bell, Tubular")}};
    EXPECT_EQ(f.panel_module->MenuEntries(MenuKind::kPresetMenu), presets);
    const std::vector<Entry> channels = f.panel_module->MenuEntries(MenuKind::kChannelMenu);
    ASSERT_EQ(channels.size(), 16u);
    EXPECT_EQ(channels.front(), (Entry{0, CString(u"Chan  1")}));
    EXPECT_EQ(channels.back(), (Entry{15, CString(u"Chan 16")}));

    // The pins' lists: a value only where the place in the list would not give it.
    EXPECT_EQ(f.panel_module->GetAutoEnumList(bank_pin, CString()), u"Bank   0=0,Bank   5=5,Bank 128=128");
    EXPECT_EQ(f.panel_module->GetAutoEnumList(patch_pin, CString()),
              u"  1 - Piano,  3 - Organ=2,  6 - Bell  Tubular=5");

    // Bank 5 has no preset 0: its first playable one is chosen; the pins follow.
    struct Step {
        int menu;  // the menu the choice comes from
        int n;
        Setting after;
    };
    const Step steps[] = {
        {MenuKind::kBankMenu, 5, {5, 3, true}},
        {MenuKind::kPresetMenu, 3, {5, 3, true}},  // the same preset: nothing changes
        {MenuKind::kBankMenu, 0, {0, 0, true}},    // preset 3 is not in bank 0
        {MenuKind::kPresetMenu, 2, {0, 2, true}},
        {MenuKind::kBankMenu, 200, {0, 2, true}},  // beyond the menus: refused
    };
    f.MakeFace();
    for (const Step& s : steps) {
        std::u16string label;
        for (const Entry& e : f.panel_module->MenuEntries(static_cast<MenuKind>(s.menu)))
            if (e.n == s.n) label = e.text.str();
        if (label.empty()) {
            f.panel_module->OnMenuCommand(0, Ctl_Soundfont_base::kFirstChoiceCommand + s.n);
        } else {
            f.ChooseFromMenu(s.menu == MenuKind::kBankMenu ? 15 : 27, label);
        }
        EXPECT_EQ(f.panel_module->Setting(0), s.after) << s.menu << " " << s.n;
        EXPECT_EQ(bank_pin->GetDefault(), CString::FromUtf8(std::to_string(s.after.bank))) << s.n;
        EXPECT_EQ(patch_pin->GetDefault(), CString::FromUtf8(std::to_string(s.after.preset))) << s.n;
        EXPECT_EQ(f.panel_module->Bank()->Channel(0).program.load(), s.after.preset) << s.n;
    }
    Settings expected = Defaults();
    expected[0] = {0, 2, true};
    expected[9].bank = 128;
    EXPECT_EQ(f.panel_module->GetValueText(-1), f.small + Ctl_Soundfont_base::FormatSettings(expected));
    // Setting the "Bank" pin from the patch acts as the bank menu does.
    bank_pin->SetDefault(CString(u"5"));
    EXPECT_EQ(f.panel_module->Setting(0), (Setting{5, 3, true}));
    EXPECT_EQ(patch_pin->GetDefault(), u"3");
    patch_pin->SetDefault(CString(u"77"));  // not in the bank: recorded, shown as "EMPTY"
    EXPECT_EQ(f.panel_module->Setting(0).preset, 77);
    // Back to the pins' own default, and a setting that is no number: the
    // pin keeps what it was given while the choice is applied.
    for (const char16_t* text : {u"0", u"junk", u"0"}) {
        patch_pin->SetDefault(CString(text));
        EXPECT_EQ(f.panel_module->Setting(0).preset, 0) << vn::text::Utf16ToUtf8(text);
        EXPECT_EQ(patch_pin->GetDefault(), text);
    }

    // The channel menu, then the on/off switch, act on the selected channel.
    f.ChooseFromMenu(3, u"Chan  5");
    EXPECT_EQ(f.panel_module->EditedChannel(), 4);
    f.Click(50, 5);
    EXPECT_FALSE(f.panel_module->Setting(4).on);
    EXPECT_EQ(f.panel_module->Bank()->Channel(4).enabled.load(), 0);
    EXPECT_NE(f.panel_module->GetValueText(-1).Find(u",  0   0 0,"), -1);
}

TEST(SoundFontPanel, TheOscillatorKeepsToChannelZero)
{
    SoundFontFixture f(u"Soundfont Oscillator");
    ASSERT_NE(f.panel_module, nullptr);
    EXPECT_NE(dynamic_cast<Cosc_sf*>(f.panel_module), nullptr);
    Settings settings = Defaults();
    settings[0] = {5, 3, true};
    settings[1] = {0, 2, false};
    f.panel_module->SetValueText(-1, f.small + Ctl_Soundfont_base::FormatSettings(settings));
    ASSERT_NE(f.panel_module->Bank(), nullptr);
    EXPECT_EQ(f.panel_module->Bank()->Channel(0).program.load(), 3);
    EXPECT_EQ(f.panel_module->Bank()->Channel(1).program.load(), -1);  // never applied
    f.MakeFace();
    // No channel menu and no on/off switch.
    EXPECT_TRUE(f.ChooseFromMenu(3, u"Chan  2").empty());
    f.Click(50, 5);
    EXPECT_EQ(f.panel_module->EditedChannel(), 0);
    EXPECT_TRUE(f.panel_module->Setting(0).on);
}

TEST(SoundFontPanel, UnloadAndLoadComeFromTheMenuAndTheFileDialog)
{
    SoundFontFixture f;
    ASSERT_NE(f.panel_module, nullptr);
    f.MakeFace();
    std::vector<vn::wnd::FileDialogRequest> requests;
    vn::wnd::Headless().fileScript = [&](const vn::wnd::FileDialogRequest& request) {
        requests.push_back(request);
        return vn::wnd::FileDialogResult{f.small.str(), {}};
    };
    f.Click(10, 50);  // "[LOAD]"
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].open);
    EXPECT_EQ(requests[0].defaultExtension, u"sf2");
    ASSERT_NE(f.panel_module->Bank(), nullptr);
    EXPECT_TRUE(f.panel_module->GetValueText(-1).view().starts_with(f.small.view()));

    struct Menu final : IContextMenuBuilder {
        int ShowMenu(int, int, CWnd*) override { return 0; }
        void AddAutoItem(CVisualOb*, int, std::u16string_view, int, int) override {}
        void AddCommand(CVisualOb*, int id, std::u16string_view text, int order, int) override
        {
            items.push_back({id, std::u16string(text), order});
        }
        void AddPopup(vn::wnd::HMENU, std::u16string_view, int) override {}
        struct Item {
            int id;
            std::u16string text;
            int order;
            bool operator==(const Item&) const = default;
        };
        std::vector<Item> items;
    } menu;
    f.panel_module->BuildContextMenu(f.face, &menu, 5, 5);
    EXPECT_EQ(menu.items, (std::vector<Menu::Item>{{34924, u"Unload Soundfont", 100}}));
    f.panel_module->OnMenuCommand(0, Ctl_Soundfont_base::kUnloadCommand);
    EXPECT_EQ(f.panel_module->Bank(), nullptr);
    EXPECT_TRUE(f.panel_module->GetValueText(-1).IsEmpty());
    Menu none;
    f.panel_module->BuildContextMenu(f.face, &none, 5, 5);
    EXPECT_TRUE(none.items.empty());
}

TEST(SoundFontPanel, FacesDrawTheChannelBankPresetAndArrows)
{
    struct Case {
        const char16_t* type;
        const char* golden;
        bool player;
    };
    for (const Case& c : {Case{u"Soundfont Player", "soundfont_player.png", true},
                          Case{u"Soundfont Oscillator", "soundfont_oscillator.png", false}}) {
        SoundFontFixture f(c.type);
        ASSERT_NE(f.panel_module, nullptr);
        f.MakeFace();
        f.panel.PaintAll();
        const auto at = [&](int x, int y) { return f.panel.PixelAt(x, y) & 0xFFFFFF; };
        // Text is smoothed into the white ground: the style's blue ink, or the
        // red of "[OFF]", somewhere in the area.
        const auto text_in = [&](int left, int top, int right, int bottom, bool red) {
            for (int y = top; y < bottom; ++y)
                for (int x = left; x < right; ++x) {
                    const int r = static_cast<int>(at(x, y) >> 16), b = static_cast<int>(at(x, y) & 0xFF);
                    if (red ? r - b > 60 : b - r > 60) return true;
                }
            return false;
        };
        constexpr uint32_t ink = 0x0078C8;   // the style's RGB(0, 120, 200)
        constexpr uint32_t half = 0x003C64;  // each component halved
        EXPECT_TRUE(text_in(0, 0, 60, 12, false)) << "NOT LOADED";
        EXPECT_FALSE(text_in(0, 12, 90, 44, false));
        EXPECT_TRUE(text_in(1, 44, 34, 56, false)) << "[LOAD]";

        Settings settings = Defaults();
        settings[0] = {0, 2, false};
        f.panel_module->SetValueText(-1, f.small + Ctl_Soundfont_base::FormatSettings(settings));
        f.panel.PaintAll();
        // Arrow corners at (92, a), (100, a), (96, a + 4): outlined, filled half as bright.
        for (const int a : {3, 15, 27}) {
            const bool drawn = a != 3 || c.player;
            EXPECT_EQ(at(96, a + 1) == half, drawn) << a;
            EXPECT_EQ(at(92, a) == ink, drawn) << a;
            EXPECT_EQ(at(96, a + 6), 0xFFFFFFu) << a;  // below the point
        }
        // "[OFF]" in its own colour at (40, 0) only on the player.
        EXPECT_EQ(text_in(40, 0, 70, 12, true), c.player);
        EXPECT_FALSE(text_in(0, 0, 40, 56, true));
        EXPECT_EQ(text_in(0, 0, 30, 12, false), c.player) << "CH  1";
        EXPECT_TRUE(text_in(0, 12, 40, 24, false)) << "BNK   0";
        EXPECT_TRUE(text_in(0, 24, 90, 36, false)) << "3 - Organ";
        EXPECT_EQ(at(99, 55), 0xFFFFFFu);
        const auto check =
            vn::testkit::CheckGolden(vn::testkit::ImageOfSurface(*vn::wnd::RootSurface(f.panel.Root())),
                                     std::filesystem::path(VN_SOURCE_DIR) / "tests/data/golden/controls" / c.golden,
                                     {.tolerance = 8, .maxDifferentShare = 0.01});
        EXPECT_TRUE(check.ok) << check.message;
    }
}

TEST(SoundFontPanel, ProjectsKeepTheClassesAndValuesAndPlainDocumentsStillLoad)
{
    controls_test::ControlRig rig;
    auto* player = rig.Add<Ctl_SamplePlay2>(u"Soundfont Player", u"Player");
    auto* osc = rig.Add<Cosc_sf>(u"Soundfont Oscillator", u"Osc");
    ASSERT_TRUE(player && osc);
    EXPECT_EQ(player->GetPatchCount(), 1);
    const CString value(u"/nowhere/bank.sf2,  0   1 1,");
    {
        vn::testkit::MessageCapture boxes;  // the file is not there
        player->SetValueText(-1, value);
    }
    player->SetRect(VIEW_PANEL, {1, 2, 101, 58});
    for (const char16_t* type : {u"Soundfont Player", u"Soundfont Oscillator"}) {
        CUG* plain = CUG::CreateInstance(LookupModuleInfo(CString(type)));  // as stored before the panels
        plain->SetTitle(CString(u"Old ") + type);
        rig.patch->InsertChild(plain);
        plain->Attach(false);
    }

    vn::testkit::MessageCapture boxes;
    std::unique_ptr<vn::testkit::Project> loaded = vn::testkit::LoadProject(rig.b.Store());
    ASSERT_NE(loaded, nullptr);
    // The loaded panel tries its bank at once (this document has no files).
    ASSERT_GE(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Messages().front().text, u"Player: Can't load file: /nowhere/bank.sf2");
    CContainer* patch = controls_test::FirstContainer(loaded->root);
    ASSERT_NE(patch, nullptr);
    auto* player2 = dynamic_cast<Ctl_SamplePlay2*>(controls_test::ChildNamed(patch, u"Player"));
    ASSERT_NE(player2, nullptr);
    EXPECT_NE(dynamic_cast<Cosc_sf*>(controls_test::ChildNamed(patch, u"Osc")), nullptr);
    EXPECT_EQ(player2->GetValueText(-1), value);
    EXPECT_EQ(player2->GetRect(VIEW_PANEL), (DocRect{1, 2, 101, 58}));
    for (const char16_t* title : {u"Old Soundfont Player", u"Old Soundfont Oscillator"}) {
        CUG* old = controls_test::ChildNamed(patch, title);
        ASSERT_NE(old, nullptr);
        EXPECT_STREQ(old->GetRuntimeClass()->m_lpszClassName, "CUG");
        EXPECT_NE(PinNamed(old, CString(u"File Name")), nullptr);
    }
}

// The real engine plays what the menus chose: a note on channel 1 sounds a
// zone of the chosen bank and preset of the Debian bank.
TEST(SoundFontPanel, ABankAndPresetChosenFromTheMenusAreWhatThePlayerPlays)
{
    SoundFontFixture f;
    ASSERT_NE(f.panel_module, nullptr);
    f.panel_module->SetValueText(-1, CString(kTimGM6mb));
    ASSERT_NE(f.panel_module->Bank(), nullptr) << "TimGM6mb.sf2 from timgm6mb-soundfont";
    ASSERT_TRUE(f.WireToPlugIn());
    f.MakeFace();
    EngineHarness h(44100.0f, 64);
    h.BuildFromDocument(f.b.Root());
    h.Top().SetPolyphony(4);
    h.Start();

    const SoundFontBank& bank = *f.panel_module->Bank();
    // Bank 128 holds the drum kits; its first playable preset is chosen with it.
    f.ChooseFromMenu(15, u"Bank 128");
    int preset = -1;
    std::u16string label;
    for (const Entry& e : f.panel_module->MenuEntries(Ctl_Soundfont_base::kPresetMenu)) {
        if (e.n != f.panel_module->Setting(0).preset) {
            preset = e.n;
            label = e.text.str();
        }
    }
    ASSERT_GE(preset, 0) << "a second kit";
    f.ChooseFromMenu(27, label);
    ASSERT_EQ(f.panel_module->Setting(0), (Setting{128, preset, true}));

    AudioChannels none, outputs(1);
    std::vector<float> played;
    const auto run = [&](int blocks, std::vector<HostMidiMessage> midi) {
        for (int i = 0; i < blocks; ++i) {
            outputs[0].assign(64, 0.0f);
            h.ProcessBlock(none, outputs, 64, i == 0 ? midi : std::vector<HostMidiMessage>{});
            played.insert(played.end(), outputs[0].begin(), outputs[0].end());
        }
    };
    run(h.VstOut()->GetServicePeriod() / 64 + 2, {});  // the engine takes the choice at its next queue service
    EXPECT_EQ(bank.Channel(0).bank.load(), 128);
    EXPECT_EQ(bank.Channel(0).program.load(), preset);
    run(2, {{0, {0x90, 38, 100}}});
    const int index = bank.FindPreset(128, preset);
    ASSERT_GE(index, 0);
    const std::vector<Jzone>& zones = bank.PresetZones(index);
    bool from_preset = false;
    for (int v = 0; v < h.Top().VoiceCount(); ++v) {
        const auto* voice = dynamic_cast<const ug_sample_player2*>(h.Top().GetVoice(v)->note_source);
        if (!voice || !voice->Zone()) continue;
        for (const Jzone& z : zones) from_preset = from_preset || voice->Zone() == &z;
    }
    EXPECT_TRUE(from_preset);
    run(10, {});
    float peak = 0.0f;
    for (const float s : played) peak = std::max(peak, std::abs(s));
    EXPECT_GT(peak, 0.001f);
}

// The processing side's warning reaches the face at its refresh: a note on
// a preset whose sample is in ROM, then a playable preset again.
TEST(SoundFontPanel, ARomSampleNoteShowsUntilAPlayablePresetIsChosen)
{
    SoundFontFixture f;
    ASSERT_NE(f.panel_module, nullptr);
    f.panel_module->SetValueText(-1, f.small);
    ASSERT_TRUE(f.WireToPlugIn());
    EngineHarness h(44100.0f, 64);
    h.BuildFromDocument(f.b.Root());
    h.Top().SetPolyphony(2);
    h.Start();
    AudioChannels none, outputs(1);
    // Enough blocks for the engine to take the panel's messages (its next
    // queue service) and answer.
    const int blocks = h.VstOut()->GetServicePeriod() / 64 + 2;
    const auto run = [&](std::vector<HostMidiMessage> midi) {
        for (int i = 0; i < blocks; ++i) {
            outputs[0].assign(64, 0.0f);
            h.ProcessBlock(none, outputs, 64, i == 0 ? midi : std::vector<HostMidiMessage>{});
        }
        f.panel_module->Refresh();  // as the engine's "refr" asks
    };
    IPlug* patch_pin = PinNamed(f.panel_module, CString(u"Patch"));
    patch_pin->SetDefault(CString(u"4"));  // "Horn": its only sample is in ROM
    run({});
    EXPECT_EQ(f.panel_module->Status(), 0);
    run({{0, {0x90, 60, 100}}});
    EXPECT_NE(f.panel_module->Status(), 0);
    EXPECT_EQ(f.panel_module->Setting(0).preset, 4);
    patch_pin->SetDefault(CString(u"2"));
    run({});
    EXPECT_EQ(f.panel_module->Status(), 0);
    EXPECT_EQ(f.panel_module->Bank()->Channel(0).program.load(), 2);
}
