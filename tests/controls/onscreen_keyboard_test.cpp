// "KeyBoard": where a click lands on the keys, which computer keys play,
// and the notes a click, a glide and the latch send through the engine.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "controls/OnScreenKeyboards.h"
#include "engine/ug_vst_out.h"
#include "gui/CMyOwnerDrawn.h"
#include "gui/GuiState.h"
#include "platform/wnd/Input.h"
#include "platform/wnd/Messaging.h"
#include "platform/wnd/ModalServices.h"
#include "platform/wnd/Roots.h"
#include "platform/wnd/Windows.h"
#include "shell/Startup.h"
#include "testkit/EngineHarness.h"
#include "testkit/GoldenImage.h"
#include "testkit/PanelRig.h"
#include "testkit/ProjectBuilder.h"

using vn::testkit::PinNamed;
using vn::testkit::ProjectBuilder;
using Kind = vn::wnd::MouseEvent::Kind;

TEST(OnScreenKeyboard, NoteUnderThePoint)
{
    struct Case {
        int x, y, width, height, note;
    };
    const Case cases[] = {
        {14, 15, 200, 19, 38},       // the lower half of D
        {14, 5, 200, 19, 39},        // D sharp
        {20, 5, 200, 19, 40},        // E: no black key between E and F
        {0, 15, 200, 19, 36},        // the first key
        {56, 15, 200, 19, 48},       // one octave on: 7 white keys of 8 pixels
        {9999, 15, 10000, 19, 120},  // the last key of a very wide face
        {30000, 15, 200, 19, 127},   // a drag far past the right edge
        {-50, 15, 200, 19, 24},      // and past the left one
    };
    for (const Case& c : cases)
        EXPECT_EQ(Ctl_Keyboard2::NoteFromPoint(c.x, c.y, c.width, c.height), c.note) << c.x << "," << c.y;
}

TEST(OnScreenKeyboard, UpperCaseLettersAndDigitsPlayOtherKeysDoNot)
{
    struct Case {
        int key, note;
    };
    const Case cases[] = {
        {'Z', 48},
        {'M', 59},
        {'Q', 60},
        {'2', 61},
        {'0', 75},
        {'P', 76},
        {'A', -1},
        {'1', -1},
        {'z', -1},
        // As key codes these are the numeric keypad's 2 and F1: no notes.
        {98, -1},
        {112, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(Ctl_Keyboard2::NoteOfKey(c.key), c.note) << c.key;
}

namespace {

// A "KeyBoard" whose MIDI goes to the plug-in's output, with its face 200 x 19
// at the panel's top-left corner and a running engine.
class KeyboardPlaying : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartUpGlobals();
        vn::testkit::ResetGuiState();
        vn::wnd::Headless().Reset();
        keyboard = dynamic_cast<Ctl_Keyboard2*>(b.AddModule(b.Root(), CString(u"KeyBoard"), CString(u"Keys")));
        ASSERT_NE(keyboard, nullptr);
        CUG* out = b.AddModule(b.Root(), CString(u"VST Output"), CString(u"Out"));
        ASSERT_NE(b.Connect(b.Root(), PinNamed(keyboard, CString(u"MIDI Out")), PinNamed(out, CString(u"MIDI In"))),
                  nullptr);
        keyboard->CreatePanelObject(static_cast<CVisualOb*>(&panel), nullptr);
        ASSERT_FALSE(OwnerDrawnLink::Live().empty());
        face = &OwnerDrawnLink::Live().back()->Self();
        face->SetRect(CRect(0, 0, 200, 19));
        face->Open();
        h.BuildFromDocument(b.Root());
        h.Start();
    }
    void TearDown() override
    {
        if (face) panel.DeleteChild(face);
        vn::testkit::ResetGuiState();
        vn::wnd::Headless().Reset();
    }
    void Mouse(Kind kind, int x, int y)
    {
        vn::wnd::MouseEvent e;
        e.kind = kind;
        e.point = CPoint(x, y);
        vn::wnd::InjectMouse(panel.Root(), e);
        vn::wnd::RunUntilIdle();
    }
    // The notes the engine sends once it took the panel's messages (at its
    // next queue service), as (status, note).
    std::vector<std::pair<int, int>> Sent()
    {
        AudioChannels none;
        std::vector<HostMidiMessage> got;
        const int blocks = h.VstOut()->GetServicePeriod() / 64 + 2;
        for (int block = 0; block < blocks; ++block) h.ProcessBlock(none, none, 64, {}, &got);
        std::vector<std::pair<int, int>> notes;
        for (const HostMidiMessage& m : got)
            if (m.bytes.size() >= 2) notes.emplace_back(m.bytes[0] & 0xF0, m.bytes[1]);
        return notes;
    }
    using Notes = std::vector<std::pair<int, int>>;

    ProjectBuilder b;
    vn::testkit::PanelWindow panel{220, 40};
    EngineHarness h{44100.0f, 64};
    Ctl_Keyboard2* keyboard = nullptr;
    CVisualOb* face = nullptr;
};

}  // namespace

TEST_F(KeyboardPlaying, ClickGlideAndRelease)
{
    Mouse(Kind::Press, 14, 15);
    EXPECT_EQ(Sent(), (Notes{{0x90, 38}}));
    EXPECT_TRUE(keyboard->IsDown(38));
    Mouse(Kind::Move, 14, 5);  // glides onto D sharp
    EXPECT_EQ(Sent(), (Notes{{0x90, 39}, {0x80, 38}}));
    Mouse(Kind::Move, 15, 6);  // the same key: nothing
    EXPECT_EQ(Sent(), Notes{});
    Mouse(Kind::Release, 15, 6);
    EXPECT_EQ(Sent(), (Notes{{0x80, 39}}));
    EXPECT_FALSE(keyboard->IsDown(39));
}

TEST_F(KeyboardPlaying, LatchCornerKeepsKeysDownUntilPressedAgainOrLatchEnds)
{
    Mouse(Kind::Press, 10, 10);  // the corner's last pixel: latch on, no note
    Mouse(Kind::Release, 10, 10);
    EXPECT_TRUE(keyboard->Latch());
    EXPECT_EQ(Sent(), Notes{});
    Mouse(Kind::Press, 20, 5);
    Mouse(Kind::Release, 20, 5);
    Mouse(Kind::Press, 14, 15);
    Mouse(Kind::Release, 14, 15);
    EXPECT_EQ(Sent(), (Notes{{0x90, 40}, {0x90, 38}}));
    Mouse(Kind::Press, 20, 5);  // pressed again: released
    Mouse(Kind::Release, 20, 5);
    EXPECT_EQ(Sent(), (Notes{{0x80, 40}}));
    Mouse(Kind::Press, 3, 3);  // latch off: what is held goes
    Mouse(Kind::Release, 3, 3);
    EXPECT_FALSE(keyboard->Latch());
    EXPECT_EQ(Sent(), (Notes{{0x80, 38}}));
    Mouse(Kind::Press, 11, 5);  // just outside the corner: a key
    Mouse(Kind::Release, 11, 5);
    EXPECT_EQ(Sent().size(), 2u);
}

TEST_F(KeyboardPlaying, PaintsWhiteAndBlackKeysAndTheKeysDown)
{
    Mouse(Kind::Press, 14, 15);  // D down
    panel.PaintAll();
    const auto at = [&](int x, int y) { return panel.PixelAt(x, y) & 0xFFFFFF; };
    // White keys 8 pixels wide, black ones 5 wide from x = 5 and half high.
    EXPECT_EQ(at(3, 15), 0xFFFFFFu);   // C
    EXPECT_EQ(at(16, 15), 0x000000u);  // the line between D and E
    EXPECT_EQ(at(12, 15), 0xFF0000u);  // D, down
    EXPECT_EQ(at(6, 5), 0x000000u);    // C sharp
    EXPECT_EQ(at(6, 12), 0xFFFFFFu);   // below it
    EXPECT_EQ(at(22, 3), 0xFFFFFFu);   // no black key after E
    const auto check = vn::testkit::CheckGolden(
        vn::testkit::ImageOfSurface(*vn::wnd::RootSurface(panel.Root())),
        std::filesystem::path(VN_SOURCE_DIR) / "tests/data/golden/controls/onscreen_keyboard.png");
    EXPECT_TRUE(check.ok) << check.message;
    Mouse(Kind::Release, 14, 15);
}
