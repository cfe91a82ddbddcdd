// The console of "MIDI Monitor" and "Monitor": how printed texts become
// lines, the seven lines it keeps, "<CLS>" and the other commands, a damaged
// message, its face, and its document class in projects.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controls/Ctl_tty.h"
#include "document/DocumentCodes.h"
#include "engine/FourCharCode.h"
#include "gui/CMyOwnerDrawn.h"
#include "gui/SkinFontInfo.h"
#include "gui/SkinList.h"
#include "platform/mfc/CObList.h"
#include "platform/wnd/ModalServices.h"
#include "platform/wnd/Roots.h"
#include "platform/wnd/Windows.h"
#include "registry/ModuleRegistry.h"
#include "testkit/EngineHarness.h"
#include "testkit/GoldenImage.h"
#include "testkit/PanelRig.h"
#include "testkit/SkinSample.h"
#include "tests/controls/ControlRig.h"

using vn::testkit::LoadProject;
using vn::testkit::Project;

using controls_test::ChildNamed;
using controls_test::FirstContainer;

namespace {

// A "prnt" message as the audio side sends it: int32 count, UTF-16 text.
GuiMessage Print(std::u16string_view text, std::optional<int32_t> stated = std::nullopt)
{
    GuiMessage m;
    m.id = MakeFourCC("prnt");
    // The payload is sized by the real text while the count may be overridden, so a test can send
    // a count that disagrees with the bytes after it. Print(u"abc", 1000) builds 4 + 6 = 10 bytes
    // that claim 1000 characters.
    const int32_t count = stated.value_or(static_cast<int32_t>(text.size()));
    m.payload.resize(sizeof count + text.size() * sizeof(char16_t));
    std::memcpy(m.payload.data(), &count, sizeof count);
    // An empty view may hold a null data pointer, which memcpy must not be given even for zero
    // bytes. An empty text is therefore sent as the four-byte count alone.
    if (!text.empty()) std::memcpy(m.payload.data() + sizeof count, text.data(), text.size() * sizeof(char16_t));
    return m;
}

std::vector<std::u16string> Lines(const Ctl_tty& tty)
{
    // Copies the console's lines into a vector, so that the tests can compare them with a literal
    // list in one step and a later message does not change what was read.
    return {tty.Lines().begin(), tty.Lines().end()};
}

}  // namespace

// A line feed ends a line only when something stands before it. "a\n\nb" is cut at the first feed,
// and the rest, "\nb", begins with a feed that stays in its text. A feed at the very end adds no
// empty line, and an empty text adds no line at all.
TEST(Console, PrintedTextsBecomeLinesAtTheirLineFeeds)
{
    struct Case {
        std::u16string_view text;
        std::vector<std::u16string> lines;
    };
    const Case cases[] = {
        {u"a\nb\nc", {u"a", u"b", u"c"}},
        {u"abc\n", {u"abc"}},
        {u"\nabc", {u"\nabc"}},
        {u"a\n\nb", {u"a", u"\nb"}},
        {u"", {}},
    };
    for (const Case& c : cases) {
        // A new console for each case, because lines would otherwise pile up from one case to the
        // next.
        Ctl_tty tty;
        DeliverGuiMessage(Print(c.text), tty);
        EXPECT_EQ(Lines(tty), c.lines) << std::string(c.text.begin(), c.text.end());
    }
}

TEST(Console, KeepsSevenLinesAndObeysOnlyAnExactClearScreen)
{
    Ctl_tty tty;
    // Prints ten one-character texts, "0" to "9". Three more than the console keeps, so the oldest
    // three, "0" to "2", have dropped out and "3" is now the first line.
    for (int i = 0; i < 10; ++i) DeliverGuiMessage(Print(std::u16string(1, u'0' + i)), tty);
    EXPECT_EQ(Lines(tty), (std::vector<std::u16string>{u"3", u"4", u"5", u"6", u"7", u"8", u"9"}));

    // Texts that start with "<" but are not exactly "<CLS>" are neither
    // shown nor clear anything; "<CLS>" inside a line is just text.
    for (const std::u16string_view dropped : {u"<cls>", u"<CLS> ", u"<abc", u"<"}) {
        DeliverGuiMessage(Print(dropped), tty);
        // This has to stop the test when it fails, since back() on an empty list is undefined.
        ASSERT_EQ(tty.Lines().size(), 7u);
        EXPECT_EQ(tty.Lines().back(), u"9");
    }
    DeliverGuiMessage(Print(u"x <CLS>"), tty);
    EXPECT_EQ(tty.Lines().back(), u"x <CLS>");
    DeliverGuiMessage(Print(u"<CLS>"), tty);
    EXPECT_TRUE(tty.Lines().empty());
    // A clear screen among the lines of one text clears what came before it.
    DeliverGuiMessage(Print(u"a\n<CLS>\nb"), tty);
    EXPECT_EQ(Lines(tty), (std::vector<std::u16string>{u"b"}));
}

TEST(Console, ADamagedMessageAddsNothing)
{
    Ctl_tty tty;
    DeliverGuiMessage(Print(u"ok"), tty);
    // Both counts disagree with the three characters that follow: one is negative, the other
    // reaches far past the payload's end. The "ok" printed first would reveal a message that
    // clears the console as well as one that adds to it.
    for (const int32_t count : {-2, 1000}) DeliverGuiMessage(Print(u"abc", count), tty);
    GuiMessage cut = Print(u"abc");
    cut.payload.resize(2);  // not even the count
    DeliverGuiMessage(cut, tty);
    EXPECT_EQ(Lines(tty), (std::vector<std::u16string>{u"ok"}));
}

TEST(Console, DrawsEachLineTwelvePixelsBelowTheOneBefore)
{
    vn::testkit::ResetGuiState();
    vn::wnd::Headless().Reset();
    constexpr int kW = Ctl_tty::kDefaultWidth;
    constexpr int kH = Ctl_tty::kDefaultHeight;
    constexpr vn::gdi::COLORREF kInk = vn::gdi::RGB(0, 100, 0);
    std::unique_ptr<SkinList> skins = vn::testkit::MakeSampleSkins();
    SkinInfo* skin = skins->FindSkin(CString(u"default"));
    // The style is stored under the name "tty" in the same skin the panel is given, and its ink is
    // the colour searched for in the painted pixels below.
    skin->AddStyle(std::make_unique<SkinFontInfo>(CString(u"tty"), CString(u"DejaVu Sans"), 10, kInk));
    vn::testkit::PanelWindow panel{kW, kH};
    panel.SetSkin(skin);
    Ctl_tty tty;
    tty.CreatePanelObject(static_cast<CVisualOb*>(&panel), nullptr);
    ASSERT_FALSE(OwnerDrawnLink::Live().empty());
    // The face is found as the newest entry of the process-wide list of live owner-drawn objects.
    // That is why the GUI state is reset first and the list is checked for being non-empty.
    CVisualOb* face = &OwnerDrawnLink::Live().back()->Self();
    EXPECT_EQ(face->Measure(500, 500), CSize(kW, kH));
    face->SetRect(CRect(0, 0, kW, kH));
    face->Open();
    DeliverGuiMessage(Print(u"Note On  C4 100\nNote Off C4\nWWWW"), tty);
    panel.PaintAll();

    // Ink in each line's 12-pixel band, in the band's upper part, and none
    // below the last line.
    auto inked_rows = [&](int top, int bottom) {
        int rows = 0;
        for (int y = top; y < bottom; ++y) {
            bool ink = false;
            for (int x = 0; x < kW && !ink; ++x) ink = panel.PixelAt(x, y) != panel.PixelAt(kW - 1, kH - 1);
            rows += ink ? 1 : 0;
        }
        return rows;
    };
    EXPECT_EQ(panel.PixelAt(kW - 1, kH - 1) & 0xFFFFFF, 0xFFFFFFu);  // the window colour
    // The ink RGB(0, 100, 0) is 0x006400, as 100 is 0x64. Red and blue are both zero, so the value
    // is the same whichever of them comes first in a pixel.
    bool style_colour = false;
    for (int x = 0; x < kW && !style_colour; ++x)
        for (int y = 0; y < 12 && !style_colour; ++y) style_colour = (panel.PixelAt(x, y) & 0xFFFFFF) == 0x006400u;
    EXPECT_TRUE(style_colour) << "the \"tty\" style's colour";
    for (int line = 0; line < 3; ++line) EXPECT_GT(inked_rows(line * 12, line * 12 + 12), 3) << line;
    EXPECT_EQ(inked_rows(36, kH), 0);
    // Text starts at the left edge.
    bool left_ink = false;
    // Looks at the third line, "WWWW", in the three leftmost columns only; an indented text would
    // leave them blank.
    for (int y = 24; y < 36 && !left_ink; ++y)
        for (int x = 0; x < 3 && !left_ink; ++x) left_ink = panel.PixelAt(x, y) != panel.PixelAt(kW - 1, kH - 1);
    EXPECT_TRUE(left_ink);

    const auto check =
        vn::testkit::CheckGolden(vn::testkit::ImageOfSurface(*vn::wnd::RootSurface(panel.Root())),
                                 std::filesystem::path(VN_SOURCE_DIR) / "tests/data/golden/controls/console.png",
                                 {.tolerance = 8, .maxDifferentShare = 0.01});
    EXPECT_TRUE(check.ok) << check.message;
    // The console is declared after the panel and so is destroyed before it. Deleting the face
    // here makes it go while the console it was made for still exists.
    panel.DeleteChild(face);
}

TEST(Console, BothMonitorsUseItAndPlainDocumentsStillLoad)
{
    controls_test::ControlRig rig;
    auto* midi = rig.Add<Ctl_tty>(u"MIDI Monitor", u"MM");
    auto* monitor = rig.Add<Ctl_tty>(u"Monitor", u"Mon");
    ASSERT_TRUE(midi && monitor);
    monitor->SetRect(VIEW_PANEL, {3, 4, 203, 104});
    // Gives the console a line before the project is stored, so that the empty list after loading
    // shows that lines are not part of the project.
    DeliverGuiMessage(Print(u"not stored"), *monitor);
    Module_Info* type = LookupModuleInfo(CString(u"Monitor"));
    ASSERT_NE(type, nullptr);
    // Makes a module that has the "Monitor" type but the plain CUG class, so type and class
    // disagree in the stored project.
    CUG* plain = CUG::CreateInstance(type);  // as projects made before the console's class stored it
    plain->SetTitle(CString(u"Old"));
    rig.patch->InsertChild(plain);
    plain->Attach(false);

    std::unique_ptr<Project> loaded = LoadProject(rig.b.Store());
    ASSERT_NE(loaded, nullptr);
    CContainer* patch = FirstContainer(loaded->root);
    ASSERT_NE(patch, nullptr);
    auto* monitor2 = dynamic_cast<Ctl_tty*>(ChildNamed(patch, u"Mon"));
    ASSERT_NE(monitor2, nullptr);
    EXPECT_TRUE(monitor2->Lines().empty());
    EXPECT_EQ(monitor2->GetRect(VIEW_PANEL), (DocRect{3, 4, 203, 104}));
    EXPECT_NE(dynamic_cast<Ctl_tty*>(ChildNamed(patch, u"MM")), nullptr);
    CUG* old = ChildNamed(patch, u"Old");
    ASSERT_NE(old, nullptr);
    // Compares the exact class name, because a cast to CUG would succeed for a console too. The
    // module must load as the class it was stored with and not be turned into a Ctl_tty by its
    // type.
    EXPECT_STREQ(old->GetRuntimeClass()->m_lpszClassName, "CUG");
}
