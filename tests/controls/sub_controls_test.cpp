// The painted sub-controls "ListEntry3", "TextEntry3" and "VN Popup Menu"
// in a headless panel, their pins wired to variables of the test: what they
// draw and measure, their right-click menu items, the popup menu, and the
// in-place editors that write the very variables wired to them.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "controls/ui_list_entry3.h"
#include "controls/ui_menu_popup.h"
#include "controls/ui_text_entry3.h"
#include "gui/CMyComboBox3.h"
#include "gui/CMyEdit3.h"
#include "gui/GuiState.h"
#include "gui/SkinFontInfo.h"
#include "gui/WidgetSupport.h"
#include "parameters/variable.h"
#include "platform/gdi/SystemColors.h"
#include "platform/wnd/Menus.h"
#include "platform/wnd/Messages.h"
#include "platform/wnd/ModalServices.h"
#include "platform/wnd/Windows.h"
#include "registry/InterfaceObject.h"
#include "registry/ModuleRegistry.h"
#include "registry/Module_Info.h"
#include "testkit/PanelRig.h"
#include "testkit/SkinSample.h"
#include "testkit/SkinnedPanelTest.h"
#include "tests/platform/wnd/Gestures.h"

namespace {

using namespace vn::wnd;
using vn::testkit::PanelWindow;
using vn::wnd::test::Click;
using vn::wnd::test::Key;

// Records every value a variable takes from controls other than itself.
template <typename T>
class Recorder final : public control_std<T, MetaData_none> {
public:
    // Appends rather than overwrites, so a test can check both the order and the number of writes,
    // for example {9, 0} for a value that is set and then put back.
    void OnValueChanged() override { seen.push_back(this->GetValue()); }
    std::vector<T> seen;
};

// Pairs a variable with a recorder connected to it, so a test can wire the variable to a pin and
// later compare the full sequence of values. The variable is declared before the recorder, so it
// is constructed first and destroyed last.
template <typename T>
struct Watched {
    variable<T, MetaData_none> value;
    Recorder<T> recorder;
    explicit Watched(const T& initial = T{}) : value(initial)
    {
        recorder.ConnectTo(&value);
        // Drops anything recorded while connecting, so that `seen` holds just the values written
        // after construction and the initial value is not counted.
        recorder.seen.clear();
    }
};

// 100 pixels wide and 24 high. The pixel arithmetic in the drawing test and the editor sizes in
// the editing tests follow from these numbers.
constexpr CRect kPlace(10, 10, 110, 34);

// Fixture for the tests below: it places controls in the panel window, clicks them under a clock
// that the test moves by hand, and answers popup menus with a script instead of a user.
class SubControls : public vn::testkit::SkinnedPanelTest<240, 120> {
protected:
    template <class T>
    T* Place(T* object, const CRect& rect = kPlace)
    {
        // The object joins the window first, then gets its rectangle, and is opened last. Tests
        // take it out again with window.DeleteChild.
        window.AddChild(object);
        object->SetRect(rect);
        object->Open();
        return object;
    }
    // A click on the object with time enough since the last one.
    void ClickOn(CVisualOb* object)
    {
        clock.Advance(1000);
        // The click is injected at the root, so it needs window coordinates. Five pixels in from
        // the corner lies past the three-pixel frame.
        const CRect r = object->GetRectInWindow();
        Click(window.Root(), POINT{r.left + 5, r.top + 5});
    }
    // The menu offered at the next right click or popup: its texts, the
    // checked ones marked "*"; the entry named `choose` is chosen.
    void ScriptMenu(std::u16string choose)
    {
        // `choose` is captured by value because the script runs long after ScriptMenu has
        // returned. The list is cleared at each menu, so `offered` describes the latest one. If no
        // entry matches, the script returns 0, which stands for nothing chosen.
        Headless().menuScript = [this, choose](HMENU menu, UINT, POINT, HWND) -> UINT {
            offered.clear();
            UINT chosen = 0;
            for (int i = 0; i < GetMenuItemCount(menu); ++i) {
                const UINT id = GetMenuItemID(menu, i);
                if (id == 0 || id == static_cast<UINT>(-1)) continue;  // separators
                std::u16string text = GetMenuString(menu, static_cast<UINT>(i), MF_BYPOSITION);
                // The text is compared before the "*" is added, so a checked entry can still be
                // chosen by its plain text.
                if (text == choose) chosen = id;
                if (GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_CHECKED) text += u"*";
                offered.push_back(text);
            }
            return chosen;
        };
    }

    vn::testkit::ScopedGuiClock clock{10000};
    std::vector<std::u16string> offered;
};

// The pixels of the object's rectangle, rows from the top.
std::vector<std::uint32_t> PixelsOf(const PanelWindow& window, const CRect& r)
{
    // Right and bottom are exclusive, so pixel (x, y) ends up at index (y - top) * width + (x -
    // left). For kPlace that makes 100 * 24 = 2400 entries.
    std::vector<std::uint32_t> out;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) out.push_back(window.PixelAt(x, y));
    return out;
}

int CountColour(const std::vector<std::uint32_t>& pixels, vn::gdi::COLORREF colour)
{
    // Converted first because a COLORREF and a surface pixel do not order their channels alike.
    // The match is exact, so blended edge pixels are not counted.
    const std::uint32_t p = vn::gdi::ColorToPixel(colour);
    return static_cast<int>(std::count(pixels.begin(), pixels.end(), p));
}

}  // namespace

TEST_F(SubControls, RegisterAsGuiModulesWithTheirPinsInOrder)
{
    struct Case {
        const char16_t* id;
        const char16_t* name;
        std::vector<std::u16string> pins;  // "name:default", outputs marked ">"
    };
    // The vectors are compared whole, so a pin that is added, renamed, moved or given another
    // default fails the test. Nothing after the colon means an empty default.
    const std::vector<Case> cases = {
        {u"ListEntry3",
         u"List Entry3",
         {u"Choice:", u"Item List:", u"Style:normal", u"Writeable:1", u"Greyed:", u"Hint:", u"Menu Items:",
          u"Menu Selection:"}},
        {u"TextEntry3",
         u"Text Entry3",
         {u"Text:", u"Style:normal", u"Multiline:", u"Writeable:1", u"Greyed:", u"Hint:", u"Menu Items:",
          u"Menu Selection:", u">Mouse Down:"}},
        {u"VN Popup Menu",
         u"Popup Menu",
         {u"Choice:", u"Item List:", u"Style:normal", u"Writeable:1", u"Greyed:", u"Hint:", u"Menu Items:",
          u"Menu Selection:", u"Heading:Menu", u"Momentary:"}},
    };
    for (const Case& c : cases) {
        Module_Info* type = ModuleRegistry::Instance().LookupModuleInfo(CString(c.id));
        ASSERT_NE(type, nullptr) << CString(c.id).ToUtf8();
        EXPECT_EQ(type->GetName(), CString(c.name));
        EXPECT_EQ(type->GetGroupName(), CString(u"Sub-Controls"));
        // Both bits of the mask must be set; other flags are left open.
        EXPECT_EQ(type->GetFlags() & 0x180, 0x180);
        std::vector<std::u16string> pins;
        for (const auto& [index, pin] : type->GuiPins())
            pins.push_back(std::u16string(pin->GetDirection(nullptr) == DR_OUT ? u">" : u"") +
                           std::u16string(pin->GetName(nullptr).view()) + u":" +
                           std::u16string(pin->GetDefault(nullptr).view()));
        EXPECT_EQ(pins, c.pins);
    }
}

TEST_F(SubControls, DrawTheirTextInTheStyleInsideAThreePixelFrame)
{
    // Entries read "text=value", so the choice 5 selects "Mid" by its value and not by its
    // position.
    variable<CString, MetaData_none> items(CString(u"Low=1,Mid=5,High=9"));
    variable<CString, MetaData_none> style(CString(u"Normal"));  // any case
    variable<CString, MetaData_none> text(CString(u"Mid"));
    CRect inner = kPlace;
    inner.DeflateRect(3, 3);
    // Shows one object at a time in the same place, so that the pictures can be compared pixel by
    // pixel. The pixels are copied before the object is deleted, which leaves the place free for
    // the next one.
    auto paint = [&](SubControl* object) {
        object->Style().ConnectTo(&style);
        Place(object);
        window.PaintAll();
        std::vector<std::uint32_t> pixels = PixelsOf(window, kPlace);
        window.DeleteChild(object);
        return pixels;
    };
    auto list_entry = [&](int choice) {
        auto* entry = new ui_list_entry3;
        entry->ItemList().ConnectTo(&items);
        entry->Choice().SetValueText(CString(std::to_string(choice).c_str()));
        return paint(entry);
    };
    auto text_entry = new ui_text_entry3;
    text_entry->Text().ConnectTo(&text);
    auto popup = new ui_menu_popup;
    popup->Heading().ConnectTo(&text);
    // This picture is the reference for the other two controls, whose text is also "Mid".
    const std::vector<std::uint32_t> mid = list_entry(5);
    // The choice's text, the text and the heading draw alike.
    EXPECT_EQ(paint(text_entry), mid);
    EXPECT_EQ(paint(popup), mid);
    const std::uint32_t background = vn::gdi::ColorToPixel(PanelWindow::kBackground);
    // Turns indexes back into window points. Index 250 in a 100-pixel-wide rectangle gives x = 10
    // + 50 = 60 and y = 10 + 2 = 12.
    const auto inked = [&](const std::vector<std::uint32_t>& pixels) {
        std::vector<CPoint> out;
        for (int i = 0; i < static_cast<int>(pixels.size()); ++i)
            if (pixels[static_cast<size_t>(i)] != background)
                out.emplace_back(kPlace.left + i % kPlace.Width(), kPlace.top + i / kPlace.Width());
        return out;
    };
    const std::vector<CPoint> ink = inked(mid);
    // Without this check the loop below would pass on an empty picture.
    ASSERT_FALSE(ink.empty());
    for (const CPoint p : ink) EXPECT_TRUE(inner.PtInRect(p)) << p.x << "," << p.y;
    // A choice that the list lacks draws nothing.
    EXPECT_TRUE(inked(list_entry(7)).empty());

    // An opaque style fills the inner rectangle, not the frame.
    style.SetValue(CString(u"heading 1"), nullptr);
    // Choice 7 has no text, so the fill is not covered by ink and its pixels can be counted
    // exactly: the inner rectangle is 94 by 18, which gives 1692.
    const std::vector<std::uint32_t> filled = list_entry(7);
    const std::uint32_t fill = vn::gdi::ColorToPixel(vn::gdi::RGB(250, 240, 200));
    EXPECT_EQ(CountColour(filled, vn::gdi::RGB(250, 240, 200)), inner.Width() * inner.Height());
    // Index 303 is the window point (13, 13), the first corner inside the frame. Index 202 on the
    // next line is (12, 12), the last frame pixel before that corner.
    EXPECT_EQ(filled[static_cast<size_t>(3 * kPlace.Width() + 3)], fill);
    EXPECT_EQ(filled[static_cast<size_t>(2 * kPlace.Width() + 2)], background);
}

TEST_F(SubControls, GreyedTextTakesTheSystemGreyTextColour)
{
    variable<CString, MetaData_none> style(CString(u"normal"));
    variable<CString, MetaData_none> text(CString(u"Greyed"));
    variable<bool, MetaData_none> greyed(false);
    auto* entry = new ui_text_entry3;
    entry->Text().ConnectTo(&text);
    entry->Style().ConnectTo(&style);
    entry->Greyed().ConnectTo(&greyed);
    Place(entry);
    // The darkest pixel of the text carries its colour.
    auto darkest = [&] {
        // Paints just what has been invalidated. The second reading can therefore show the grey
        // colour only if the change of `greyed` asked for a repaint.
        window.PaintPending();
        std::vector<std::uint32_t> pixels = PixelsOf(window, kPlace);
        // Smoothed glyph edges mix the text colour with the lighter background, so the pixel with
        // the lowest channel sum is the one with unmixed ink. RGB(200, 30, 30) sums to 260.
        return *std::min_element(pixels.begin(), pixels.end(), [](std::uint32_t a, std::uint32_t b) {
            auto sum = [](std::uint32_t p) { return (p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF); };
            return sum(a) < sum(b);
        });
    };
    window.PaintAll();
    EXPECT_EQ(darkest(), vn::gdi::ColorToPixel(vn::gdi::RGB(200, 30, 30)));
    greyed.SetValue(true, nullptr);  // repaints by itself
    EXPECT_EQ(darkest(), vn::gdi::ColorToPixel(vn::gdi::GetSysColor(vn::gdi::COLOR_GRAYTEXT)));
    // The window belongs to the fixture and outlives this body, while the connected variables are
    // locals. Deleting the entry here ends its use of them before they go.
    window.DeleteChild(entry);
}

TEST_F(SubControls, MeasureAShortNumberWithAMarginAndFramelessTheirOwnText)
{
    variable<CString, MetaData_none> style(CString(u"normal"));
    variable<CString, MetaData_none> text(CString(u"Cutoff frequency"));
    auto* list = new ui_list_entry3;
    auto* entry = new ui_text_entry3;
    auto* frameless = new ui_text_entry3;
    frameless->SetFrameless(true);
    for (SubControl* object : std::initializer_list<SubControl*>{list, entry, frameless}) {
        object->Style().ConnectTo(&style);
        // The objects are neither given a rectangle nor opened, as this test measures them without
        // painting.
        window.AddChild(object);
    }
    entry->Text().ConnectTo(&text);
    frameless->Text().ConnectTo(&text);
    const SkinFontInfo& normal = WidgetStyle(*list, CString(u"normal"));
    // The 6 pixels are the three-pixel frame on both sides. The framed text entry is expected to
    // have this size too, although its text "Cutoff frequency" is longer: its content does not
    // affect the measure.
    const CSize number = StyleTextExtent(normal, u"8888.8") + CSize(6, 6);
    struct Case {
        SubControl* object;
        CSize available;
        CSize measured;
    };
    // In the last case the width is cut to the 20 pixels on offer, while the height comes out as 4
    // although only 2 are available, so the result can exceed the space given.
    for (const Case& c : {Case{list, {500, 500}, number},
                          {entry, {500, 500}, number},
                          {frameless, {500, 500}, StyleTextExtent(normal, u"Cutoff frequency")},
                          {list, {20, 2}, {20, 4}}})
        EXPECT_EQ(c.object->Measure(c.available.cx, c.available.cy), c.measured) << c.available.cx;
    EXPECT_FALSE(frameless->RespondsToMouse());
    EXPECT_TRUE(entry->RespondsToMouse());
    for (CVisualOb* object : std::initializer_list<CVisualOb*>{list, entry, frameless}) window.DeleteChild(object);
}

TEST_F(SubControls, MenuItemsSendTheChosenValueAsOnePulse)
{
    variable<CString, MetaData_none> items(CString(u"Reset=1,Random=2,Far=1000"));
    std::vector<SubControl*> objects = {new ui_list_entry3, new ui_text_entry3, new ui_menu_popup};
    for (SubControl* object : objects) {
        // A fresh variable for each control, so the values recorded for one do not carry over to
        // the next.
        Watched<int> selection;
        object->MenuItems().ConnectTo(&items);
        object->MenuSelection().ConnectTo(&selection.value);
        Place(object);
        ScriptMenu(u"Random");
        clock.Advance(1000);
        Click(window.Root(), POINT{kPlace.left + 5, kPlace.top + 5}, MouseButton::Right);
        // A value past the command range gives no entry.
        EXPECT_EQ(offered, (std::vector<std::u16string>{u"Reset", u"Random"}));
        // Choosing "Random" writes its value 2 and then 0, so the variable rests at 0 and does not
        // keep the last choice.
        EXPECT_EQ(selection.recorder.seen, (std::vector<int>{2, 0}));
        EXPECT_EQ(selection.value.GetValue(), 0);
        window.DeleteChild(object);
    }
}

TEST_F(SubControls, PopupMenuOffersTheFirst899EntriesWithTheChoiceChecked)
{
    std::u16string thousand;
    for (int i = 0; i < 1000; ++i) {
        CString entry;
        // The comma goes before every entry but the first, giving "e0,e1,...,e999". No entry
        // states a value, so each takes its position: "e5" stands for 5.
        entry.Format(u"%se%d", i ? u"," : u"", i);
        thousand += entry.view();
    }
    variable<CString, MetaData_none> items{CString(thousand)};
    Watched<int> choice(5);
    auto* popup = new ui_menu_popup;
    popup->ItemList().ConnectTo(&items);
    popup->Choice().ConnectTo(&choice.value);
    Place(popup);
    // Picks the last entry offered, to show that the top of the range still maps to its own value,
    // 898.
    ScriptMenu(u"e898");
    ClickOn(popup);
    // An assertion, because the element accesses below need a filled list.
    ASSERT_EQ(offered.size(), 899u);
    EXPECT_EQ(offered.front(), u"e0");
    EXPECT_EQ(offered[5], u"e5*");
    EXPECT_EQ(offered.back(), u"e898");
    EXPECT_EQ(choice.recorder.seen, (std::vector<int>{898}));
    window.DeleteChild(popup);
}

TEST_F(SubControls, PopupMenuChoiceIsKeptOrMomentary)
{
    variable<CString, MetaData_none> items(CString(u"Low=1,,High=9"));  // an entry without text is left out
    // Both runs start at 1, so "Low" is checked in both menus. They differ in what follows the 9:
    // the kept choice stays there, the momentary one is written back to 0.
    for (const bool momentary : {false, true}) {
        Watched<int> choice(1);
        auto* popup = new ui_menu_popup;
        popup->ItemList().ConnectTo(&items);
        popup->Choice().ConnectTo(&choice.value);
        popup->Momentary().SetValueText(CString(momentary ? u"1" : u"0"));
        Place(popup);
        ScriptMenu(u"High");
        ClickOn(popup);
        EXPECT_EQ(offered, (std::vector<std::u16string>{u"Low*", u"High"}));
        EXPECT_EQ(choice.recorder.seen, (momentary ? std::vector<int>{9, 0} : std::vector<int>{9}));
        EXPECT_EQ(choice.value.GetValue(), momentary ? 0 : 9);
        window.DeleteChild(popup);
    }
}

TEST_F(SubControls, PopupMenuOpensOnTheReleaseOfItsKeys)
{
    variable<CString, MetaData_none> items(CString(u"Low=1,High=9"));
    auto* popup = new ui_menu_popup;
    popup->ItemList().ConnectTo(&items);
    Place(popup);
    // Injected keys go to the root and reach the popup through the focus.
    popup->SetFocus();
    struct Case {
        int key;
        bool opens;
    };
    for (const Case c : {Case{VK_SPACE, true}, {VK_RETURN, true}, {VK_UP, true}, {VK_DOWN, true}, {'A', false}}) {
        // The counter is reset for each key, so 0 after the press and 1 after the release show
        // which half of the stroke opened the menu. 'A' must leave it at 0 throughout.
        Headless().menusTracked = 0;
        KeyEvent press;
        press.virtualKey = c.key;
        InjectKey(window.Root(), press);
        RunUntilIdle();
        EXPECT_EQ(Headless().menusTracked, 0) << c.key;
        KeyEvent release;
        release.down = false;
        release.virtualKey = c.key;
        InjectKey(window.Root(), release);
        RunUntilIdle();
        EXPECT_EQ(Headless().menusTracked, c.opens ? 1 : 0) << c.key;
    }
    window.DeleteChild(popup);
}

TEST_F(SubControls, ListEntryEditsItsChoiceInADroppedListWhenWriteable)
{
    variable<CString, MetaData_none> items(CString(u"Low=1,Mid=5,High=9"));
    for (const bool writeable : {false, true}) {
        Watched<int> choice(5);
        auto* entry = new ui_list_entry3;
        entry->ItemList().ConnectTo(&items);
        entry->Choice().ConnectTo(&choice.value);
        entry->Writeable().SetValueText(CString(writeable ? u"1" : u"0"));
        Place(entry);
        // Counted before the click, so that the read-only run can show that no window was created,
        // besides there being no editor.
        const std::size_t windows = LiveWindowCount();
        ClickOn(entry);
        auto* list = dynamic_cast<CMyComboBox3*>(entry->GetEditor());
        if (!writeable) {
            EXPECT_EQ(entry->GetEditor(), nullptr);
            EXPECT_EQ(LiveWindowCount(), windows);
            window.DeleteChild(entry);
            continue;
        }
        ASSERT_NE(list, nullptr);
        // The editor's rectangle is relative to the entry, so it starts at (0, 0) and covers the
        // full 100 by 24 pixels.
        EXPECT_EQ(list->GetRect(), CRect(CPoint(0, 0), kPlace.Size()));
        EXPECT_TRUE(list->GetDroppedState());
        EXPECT_EQ(list->GetCount(), 3);
        // Choice 5 is the value of "Mid", the second entry, hence index 1. Down moves to index 2,
        // "High", and Return writes its value 9 in a single change.
        EXPECT_EQ(list->GetCurSel(), 1);
        Key(list->m_hWnd, VK_DOWN);
        Key(list->m_hWnd, VK_RETURN);
        EXPECT_EQ(choice.value.GetValue(), 9);
        EXPECT_EQ(choice.recorder.seen, (std::vector<int>{9}));
        // Leaving it ends the edit: the list goes.
        const HWND list_window = list->m_hWnd;
        vn::wnd::SetFocus(window.Root());
        // Lets pending messages run before the checks, so that the end of the edit has been
        // carried out.
        RunUntilIdle();
        EXPECT_EQ(entry->GetEditor(), nullptr);
        EXPECT_FALSE(IsWindow(list_window));
        window.DeleteChild(entry);
    }
}

TEST_F(SubControls, TextEntryEditsItsTextInPlaceWhenWriteable)
{
    Watched<CString> text(CString(u"Cutoff"));
    variable<CString, MetaData_none> style(CString(u"normal"));
    auto* entry = new ui_text_entry3;
    entry->Text().ConnectTo(&text.value);
    entry->Style().ConnectTo(&style);
    entry->Writeable().SetValueText(CString(u"1"));
    // Only 6 pixels high, so the editor has to grow past the entry to show a full line. Its width
    // stays at the entry's 100 pixels.
    Place(entry, CRect(10, 10, 110, 16));  // lower than its text
    ClickOn(entry);
    auto* edit = dynamic_cast<CMyEdit3*>(entry->GetEditor());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetWindowText(), CString(u"Cutoff"));
    EXPECT_EQ(edit->GetRect().TopLeft(), CPoint(0, 0));
    EXPECT_EQ(edit->GetRect().Width(), 100);
    EXPECT_GE(edit->GetRect().Height(), edit->Measure(20000, 20000).cy);
    // The typed text replaces "Cutoff" rather than adding to it, as the final value "Res" shows.
    vn::wnd::test::Type(edit->m_hWnd, u"Res");
    EXPECT_TRUE(text.recorder.seen.empty()) << "no write per keystroke";
    // Moving the focus away is what commits the edit: the text arrives as one write, and the
    // editor is then removed.
    vn::wnd::SetFocus(window.Root());
    RunUntilIdle();
    EXPECT_EQ(text.value.GetValue(), CString(u"Res"));
    EXPECT_EQ(text.recorder.seen, (std::vector<CString>{CString(u"Res")}));
    EXPECT_EQ(entry->GetEditor(), nullptr);
    window.DeleteChild(entry);
}

TEST_F(SubControls, TextEntryMouseDownFollowsTheButton)
{
    Recorder<bool> down;
    auto* entry = new ui_text_entry3;
    // The recorder connects straight to the control's output pin, with no variable between them.
    // What connecting may have recorded is cleared, as in Watched.
    down.ConnectTo(&entry->MouseDown());
    down.seen.clear();
    Place(entry);
    ClickOn(entry);
    // One click is a press and a release, so the pin goes to true and back to false, with no
    // repeats.
    EXPECT_EQ(down.seen, (std::vector<bool>{true, false}));
    EXPECT_EQ(entry->GetEditor(), nullptr) << "not writeable while unconnected";
    window.DeleteChild(entry);
}
