// Painted text: the plain label's sizes, colours, alignment and renames,
// and the editable display with its in-place editor.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "document/CUG.h"
#include "document/NotificationCodes.h"
#include "gui/CMyEdit.h"
#include "gui/CMyEdit2.h"
#include "gui/CMyTextLabel.h"
#include "gui/CMyTextLabel2.h"
#include "gui/GuiState.h"
#include "gui/SkinList.h"
#include "gui/VisualIterators.h"
#include "gui/WidgetSupport.h"
#include "parameters/control_std.h"
#include "parameters/generic_parameter.h"
#include "parameters/has_features.h"
#include "parameters/variable.h"
#include "platform/wnd/ModalServices.h"
#include "platform/wnd/Windows.h"
#include "testkit/PanelRig.h"
#include "testkit/ProjectBuilder.h"
#include "testkit/SkinSample.h"
#include "tests/platform/wnd/Gestures.h"

namespace {

using namespace vn::wnd;
using vn::testkit::PanelWindow;

constexpr std::uint32_t kBlue = 0x0000FF;  // background 0xFF0000 as a pixel

// The fixture's members are built before SetUp runs and destroyed after TearDown, so both resets
// of the GUI state happen while the window exists.
class TextLabels : public ::testing::Test {
protected:
    void SetUp() override
    {
        vn::testkit::ResetGuiState();
        Headless().Reset();
        window.SetSkin(skins->FindSkin(CString(u"default")));
    }
    void TearDown() override { vn::testkit::ResetGuiState(); }

    // The columns of the label's rectangle that differ from the panel.
    std::pair<int, int> InkColumns(const CRect& r)
    {
        // Starts as an empty range: without ink, first stays one past the right edge and last one
        // before the left, as in 220 and 19 for columns 20 to 219. Callers check first <= last
        // before they use the numbers.
        int first = r.right, last = r.left - 1;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (window.PixelAt(x, y) != vn::gdi::ColorToPixel(PanelWindow::kBackground)) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
        return {first, last};
    }
    // Returns a copy of the list, so a test can compare the children before and after an editor
    // comes or goes. The pointers stay owned by the window.
    std::vector<CVisualOb*> ChildrenOfWindow()
    {
        std::vector<CVisualOb*> out;
        const std::unique_ptr<VisualIterator> it = window.NewChildIterator();
        for (it->First(); !it->IsDone(); it->Next()) out.push_back(it->Current());
        return out;
    }

    // Declared before the window, so it is destroyed after it: the window is given a skin that
    // belongs to this list.
    std::unique_ptr<SkinList> skins = vn::testkit::MakeSampleSkins();
    PanelWindow window{300, 200};
};

// A parent that is not a panel view.
class StructureParent final : public vn::testkit::Box {
public:
    StructureParent() : Box(vn::gdi::RGB(250, 250, 250)) {}
    // Makes a display inside this box take its sizes for the structure view, although the box
    // itself stands in a panel window.
    int GetViewMask() override { return kStructureView; }
};

}  // namespace

TEST_F(TextLabels, LabelMeasuresItsTextAndAnEmptyOneAsASpace)
{
    auto* label = new CMyTextLabel(CString(), CRect(0, 0, 10, 10), false);
    window.AddOwnedChild(label);
    const CSize space = StyleTextExtent(WidgetStyle(*label, CString(u"control_label")), u" ");
    // The room offered is 1 by 1 and the label still answers with the full size of its text: it
    // does not shrink to fit.
    EXPECT_EQ(label->Measure(1, 1), space);
    // Without this check the test would also pass if both sizes were zero.
    EXPECT_GT(space.cx, 0);
    label->SetText(CString(u"Cutoff"));
    EXPECT_EQ(label->Measure(1, 1), StyleTextExtent(WidgetStyle(*label, CString(u"control_label")), u"Cutoff"));
}

TEST_F(TextLabels, LabelPaintsItsBackgroundUnlessTransparent)
{
    const CRect r(10, 10, 90, 40);  // taller than a line: its bottom row holds no text
    for (const bool transparent : {false, true}) {
        auto* label = new CMyTextLabel(CString(u"Gain"), r, transparent);
        window.AddOwnedChild(label);
        label->Open();
        window.PaintAll();
        // Right and bottom lie just outside a rectangle, so its last pixel is (89, 39), and the
        // check below looks at (90, 40).
        const std::uint32_t corner = window.PixelAt(r.right - 1, r.bottom - 1);
        EXPECT_EQ(corner, transparent ? vn::gdi::ColorToPixel(PanelWindow::kBackground) : kBlue) << transparent;
        EXPECT_NE(window.PixelAt(r.right, r.bottom), kBlue) << "nothing outside its rectangle";
        // The style's text colour replaces the "take the style's" marker.
        EXPECT_NE(label->GetTextColor(), CMyTextLabel::kStyleColour);
        // The label has to go before the next round, or the transparent one would be painted over
        // the blue of the first.
        window.DeleteChild(label);
    }
}

TEST_F(TextLabels, LabelAlignsItsTextLeftCentredOrRight)
{
    const CRect r(20, 20, 220, 40);
    enum Align { kLeft, kCentred, kRight };
    for (const Align align : {kLeft, kCentred, kRight}) {
        // Transparent, so that only the glyphs differ from the panel. A painted background would
        // make InkColumns report the full width for each alignment.
        auto* label = new CMyTextLabel(CString(u"WWW"), r, true);
        label->SetCentered(align == kCentred);
        label->SetRightAligned(align == kRight);
        window.AddOwnedChild(label);
        label->Open();
        window.PaintAll();
        const auto [first, last] = InkColumns(r);
        ASSERT_LE(first, last) << "the text shows";
        const int width = StyleTextExtent(WidgetStyle(*label, CString(u"control_label")), u"WWW").cx;
        switch (align) {
        case kLeft:
            // Two pixels are allowed because a glyph need not begin exactly at the edge of its
            // cell.
            EXPECT_LE(first - r.left, 2);
            break;
        case kCentred:
            // Both columns are inclusive, hence the + 1. Ink from 100 to 139 has its middle at
            // 120, which is also the middle of the rectangle: 20 + 200 / 2.
            EXPECT_NEAR((first + last + 1) / 2.0, r.left + r.Width() / 2, 2.0);
            break;
        case kRight:
            EXPECT_LE(r.right - 1 - last, 2);
            // The ink may not begin further left than one text width from the right edge, so a
            // text that merely reaches the edge because it is stretched or repeated fails.
            EXPECT_GE(first, r.right - width - 1);
            break;
        }
        window.DeleteChild(label);
    }
}

TEST_F(TextLabels, LabelShowsItsParametersDisplayText)
{
    // A parameter without a module behind it. Its value is the index into the list as text,
    // counted from 0, so "1" shows as "Saw" and "2" as "Square".
    struct Choice final : generic_parameter {
        CString GetValueText() override { return value; }
        void SetValueText(const CString& text) override { value = text; }
        CString GetLabel() override { return {}; }
        void SetLabel(const CString&) override {}
        int GetDatatype() override { return DT_ENUM; }
        CString GetEnumList() override { return CString(u"Sine,Saw,Square"); }
        void GetHint(CString&) override {}
        CString value{u"1"};
    } choice;
    auto* label = new CMyTextLabel(CString(), CRect(0, 0, 80, 14), false);
    window.AddOwnedChild(label);
    label->SetParameter(&choice);
    EXPECT_EQ(label->GetText(), choice.GetDisplayText());
    EXPECT_EQ(label->GetText(), CString(u"Saw"));
    // Writing the field tells nobody; the label changes only through the NotifyValueChanged call
    // after it.
    choice.value = CString(u"2");
    choice.NotifyValueChanged();
    EXPECT_EQ(label->GetText(), CString(u"Square"));
    // The window outlives this test's body but choice does not, so the label connected to it must
    // be deleted first.
    window.DeleteChild(label);
}

TEST_F(TextLabels, TitleLabelFollowsItsModulesRename)
{
    vn::testkit::ProjectBuilder builder;
    CUG* module = builder.AddModule(builder.Root(), u"Test Osc", u"Osc 1");
    auto* label = new CMyTextLabel(module->GetTitle(), CRect(0, 0, 80, 14), false);
    window.AddOwnedChild(label);
    // From here on the label learns of a new title through the module's notifications; the text
    // passed to its constructor was only a copy of the first one.
    module->AddListener(label);
    // Renamed as the name editor does: through the module's name feature.
    FeatureInfo name;
    ASSERT_TRUE(module->GetFeature(0, name));
    control_std<CString, MetaData_none> editor;
    ASSERT_TRUE(editor.ConnectTo(name.feature));
    editor.SetValue(CString(u"Bass"));
    EXPECT_EQ(label->GetText(), CString(u"Bass"));
    // Taken off the module's listeners before it is deleted, so that the module is not left with a
    // pointer to a dead label.
    module->RemoveListener(label);
    window.DeleteChild(label);
}

// The same display class asks for almost nothing in a panel, where the user sets the size, but for
// room for a sample number elsewhere. CMyTextLabel3 asks for that room in the panel too.
TEST_F(TextLabels, EditableDisplaySizesByView)
{
    auto* in_panel = new CMyTextLabel2;
    window.AddOwnedChild(in_panel);
    auto* outside = new StructureParent;
    window.AddOwnedChild(outside);
    auto* display = new CMyTextLabel2;
    outside->AddOwnedChild(display);
    auto* fixed_in_panel = new CMyTextLabel3;
    window.AddOwnedChild(fixed_in_panel);
    const CSize probe = StyleTextExtent(WidgetCategoryStyle(*display, 0), u"8888.8");

    EXPECT_EQ(in_panel->GetMinSize(), CSize(4, 4));
    EXPECT_EQ(display->GetMinSize(), probe);
    // The 6 extra pixels are 3 on each side, the width of the frame around the text.
    EXPECT_EQ(fixed_in_panel->GetMinSize(), probe + CSize(6, 6));
    // Sizable: less room gives less, but never under 10.
    EXPECT_EQ(display->Measure(200, 5), CSize(std::max(10L, std::min<long>(probe.cx, 200)), 10));
    EXPECT_EQ(display->Measure(3, 3), CSize(10, 10));
    // In a panel the 200 by 200 offered is not taken up: the minimum of 4 by 4 is raised to 10 by
    // 10.
    EXPECT_EQ(in_panel->Measure(200, 200), CSize(10, 10));
    EXPECT_FALSE(fixed_in_panel->TestFlag(VOF_FILL_Y));
    EXPECT_TRUE(in_panel->TestFlag(VOF_FILL_Y));
}

// Runs a click and the Enter key against both modes. In each round the editor opens over the
// display, keeps its text to itself while typing, and stores it and removes itself when the focus
// leaves.
TEST_F(TextLabels, DisplayOpensOneInPlaceEditorThatStoresAndGoes)
{
    enum Start { kClick, kEnter };
    for (const Start start : {kClick, kEnter}) {
        for (const short mode : {short{0}, short{1}}) {  // "Read-Only" edits too
            // Both variables live for one round, so the display connected to them is deleted at
            // the end of the round, before they go.
            variable<CString, MetaData_none> text(CString(u"old"));
            variable<short, MetaData_none> read_only(mode);
            auto* display = new CMyTextLabel2;
            display->Text().ConnectTo(&text);
            display->Mode().ConnectTo(&read_only);
            window.AddOwnedChild(display);
            display->SetRect(CRect(20, 20, 140, 44));
            display->Open();
            // Gives the focus somewhere to go, since leaving the editor is what makes it store its
            // text.
            auto* other = new CMyEdit(DT_TEXT);
            window.AddOwnedChild(other);
            other->SetRect(CRect(20, 120, 120, 140));
            other->Open();
            const std::size_t before = ChildrenOfWindow().size();
            if (start == kClick) {
                vn::wnd::test::Click(window.Root(), POINT{30, 30});
            } else {
                display->SetFocus();
                vn::wnd::test::Key(window.Root(), VK_RETURN, u"\r");
            }
            std::vector<CVisualOb*> children = ChildrenOfWindow();
            ASSERT_EQ(children.size(), before + 1) << "exactly one editor";
            auto* editor = dynamic_cast<CMyEdit2*>(children.back());
            ASSERT_NE(editor, nullptr);
            EXPECT_EQ(editor->GetRect(), CRect(20, 20, 140, 44));
            EXPECT_EQ(editor->GetWindowText(), CString(u"old"));
            // The handle is kept because the editor object no longer exists once the focus has
            // moved, and only the handle can still be asked about.
            const HWND edit_window = editor->m_hWnd;
            EXPECT_EQ(GetFocus(), edit_window);
            // Selects the whole text, so that typing replaces "old" instead of adding to it.
            SendMessage(edit_window, EM_SETSEL, 0, -1);
            vn::wnd::test::Type(edit_window, u"new");
            EXPECT_EQ(text.GetValue(), CString(u"old")) << "nothing before it is left";
            vn::wnd::test::Click(other->m_hWnd);
            EXPECT_EQ(text.GetValue(), CString(u"new"));
            EXPECT_FALSE(IsWindow(edit_window));
            EXPECT_EQ(ChildrenOfWindow().size(), before);
            window.DeleteChild(display);
            window.DeleteChild(other);
            // SetUp runs once for the test and not once for each round, so the rounds clear the
            // shared GUI state themselves.
            vn::testkit::ResetGuiState();
        }
    }
}

TEST_F(TextLabels, DisplayFillsItsInsetOnlyWithABackgroundAndWrapsOnlyWhenMultiline)
{
    // Only 70 pixels wide, so the long text cannot fit on one line, and 100 high, so wrapped lines
    // have room to show.
    const CRect r(20, 20, 90, 120);
    const std::uint32_t panel = vn::gdi::ColorToPixel(PanelWindow::kBackground);
    struct Case {
        short style;  // 0 "normal" has no background; 1 "heading 1" has one
        bool multiline;
    };
    for (const Case& c : {Case{0, false}, Case{1, false}, Case{0, true}}) {
        variable<CString, MetaData_none> text(CString(u"many words that wrap over lines"));
        variable<short, MetaData_none> style(c.style);
        variable<bool, MetaData_none> lines(c.multiline);
        auto* display = new CMyTextLabel2;
        display->Text().ConnectTo(&text);
        display->Style().ConnectTo(&style);
        display->Multiline().ConnectTo(&lines);
        window.AddOwnedChild(display);
        display->SetRect(r);
        display->Open();
        window.PaintAll();
        // The 3-pixel frame stays the panel's; the inset corner is the style's background or the panel's.
        EXPECT_EQ(window.PixelAt(r.left + 1, r.bottom - 2), panel);
        // The first pixel inside the frame at the lower left, (23, 116), where the text is not
        // expected to reach. It then serves as the colour that counts as no ink.
        const std::uint32_t inset = window.PixelAt(r.left + 3, r.bottom - 4);
        EXPECT_EQ(inset, c.style == 1 ? vn::gdi::ColorToPixel(vn::gdi::RGB(250, 240, 200)) : panel) << c.style;
        // Rows with ink: one line's height, or more when wrapping.
        int first = r.bottom, last = r.top - 1;
        // Stays inside the frame, whose colour differs from a filled inset and would otherwise
        // count as ink.
        for (int y = r.top + 3; y < r.bottom - 3; ++y)
            for (int x = r.left + 3; x < r.right - 3; ++x)
                if (window.PixelAt(x, y) != inset) {
                    first = std::min(first, y);
                    last = std::max(last, y);
                }
        // One line's height in the style under test. Ink in more rows than this can only come from
        // a second line.
        const int line = WidgetCategoryStyle(*display, c.style).GetCharSize().cy;
        ASSERT_LE(first, last);
        if (c.multiline)
            EXPECT_GT(last - first + 1, line);
        else
            EXPECT_LE(last - first + 1, line);
        window.DeleteChild(display);
    }
}
