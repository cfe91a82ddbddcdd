/*
 * Drives the controls with injected mouse and key input as well as messages, and checks what they
 * tell their parent. Input enters at the root window and reaches the control, whose WM_COMMAND,
 * WM_NOTIFY or scroll messages go back to the root, where TestWindows logs them. Panel owns that
 * root; Combo, Slider and Spin add one prepared control on top. Tests clear the log after
 * preparing a step, so that only later reports count. Timed behaviour runs on a clock that stands
 * still until a test advances it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/wnd/CommonControls.h"
#include "platform/wnd/Timers.h"
#include "tests/platform/wnd/Gestures.h"
#include "tests/platform/wnd/TestWindows.h"

namespace {
using namespace vn::wnd;
using namespace vn::wnd::test;

// One WM_COMMAND taken apart. The equality lets whole sequences be compared, so order and number
// of reports are checked together.
struct Command {
    UINT code;
    int id;
    bool operator==(const Command&) const = default;
};

// A panel (a root at (100, 100) on the screen) holding the controls of a
// test; it logs what they tell it and can answer notifications.
struct Panel {
    TestWindows tw;
    HWND root;
    // Its return value becomes the control's answer, which some notifications use as a veto. While
    // it is empty, WM_NOTIFY gets the default handling.
    std::function<LRESULT(NMHDR*)> onNotify;
    std::uint64_t now = 1000;

    Panel()
    {
        // This function and the root's handler both keep the Panel's address, so a Panel must stay
        // where it was built. The destructor takes the clock out again before now disappears.
        SetClockForTesting([this] { return now; });
        root = tw.Create(nullptr, RECT{100, 100, 500, 400}, WS_POPUP | WS_VISIBLE,
                         [this](HWND, UINT m, WPARAM, LPARAM l, LRESULT& result) {
                             // The message is already in the log at this point, since TestWindows
                             // records it before calling the handler.
                             if (m != WM_NOTIFY || !onNotify) return false;
                             result = onNotify(reinterpret_cast<NMHDR*>(l));
                             return true;
                         });
        RunUntilIdle();
    }
    ~Panel() { SetClockForTesting({}); }

    // Makes a child of the root from a rectangle in the root's client coordinates, and runs the
    // queue until the control has settled. The child is not on the list of windows TestWindows
    // destroys; it goes with the root.
    HWND Make(const char16_t* cls, DWORD style, RECT r, int id, std::u16string_view text = u"")
    {
        HWND h = CreateWindowEx(0, cls, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left,
                                r.bottom - r.top, root, static_cast<UINT_PTR>(id), nullptr, nullptr);
        RunUntilIdle();
        return h;
    }
    std::vector<Command> Commands() const
    {
        std::vector<Command> out;
        // The notification code sits in the high word of wParam and the control's id in the low
        // word.
        for (const Logged& l : tw.Of(WM_COMMAND)) out.push_back({HIWORD(l.wParam), LOWORD(l.wParam)});
        return out;
    }
    // The scroll codes (and positions) a control reported.
    std::vector<std::pair<UINT, int>> Scrolls(UINT message) const
    {
        std::vector<std::pair<UINT, int>> out;
        // The position is a signed 16-bit value in the high word: without the cast, -1 would read
        // as 65535.
        for (const Logged& l : tw.Of(message)) out.emplace_back(LOWORD(l.wParam), static_cast<SHORT>(HIWORD(l.wParam)));
        return out;
    }
    // Moves the clock first and then runs the queue, so timers that have become due fire inside
    // this call.
    void Advance(std::uint64_t ms)
    {
        now += ms;
        RunUntilIdle();
    }
    void Clear() { tw.Log().clear(); }
};

TEST(Button, ClickIsPressAndReleaseInsideOrSpace)
{
    Panel p;
    HWND b = p.Make(WC_BUTTON, BS_PUSHBUTTON | WS_TABSTOP, RECT{10, 10, 90, 35}, 7, u"OK");
    Click(b);
    EXPECT_EQ(p.Commands(), (std::vector<Command>{{BN_CLICKED, 7}}));
    EXPECT_EQ(p.tw.Of(WM_COMMAND)[0].lParam, reinterpret_cast<LPARAM>(b));
    p.Clear();
    // Pressed, then released after leaving the button: no click.
    Press(b, CentreOf(b));
    // The point is in the button's own coordinates: 200 lies beyond its width of 80, yet still
    // inside the root.
    MoveTo(b, POINT{200, 5});
    Release(b, POINT{200, 5});
    RunUntilIdle();
    EXPECT_TRUE(p.Commands().empty());
    SetFocus(b);
    // Cleared after the focus change, so that anything reported about the focus does not mix with
    // the click.
    p.Clear();
    Key(b, VK_SPACE, u" ");
    RunUntilIdle();
    EXPECT_EQ(p.Commands(), (std::vector<Command>{{BN_CLICKED, 7}}));
    // A disabled button hears nothing.
    EnableWindow(b, false);
    p.Clear();
    Click(b);
    EXPECT_TRUE(p.Commands().empty());
}

TEST(Button, AutomaticCheckBoxesAndRadioGroups)
{
    Panel p;
    HWND check = p.Make(WC_BUTTON, BS_AUTOCHECKBOX, RECT{10, 10, 120, 30}, 1, u"Loop");
    HWND a = p.Make(WC_BUTTON, BS_AUTORADIOBUTTON | WS_GROUP, RECT{10, 40, 120, 60}, 2, u"A");
    HWND b = p.Make(WC_BUTTON, BS_AUTORADIOBUTTON, RECT{10, 60, 120, 80}, 3, u"B");
    HWND c = p.Make(WC_BUTTON, BS_AUTORADIOBUTTON, RECT{10, 80, 120, 100}, 4, u"C");
    HWND other = p.Make(WC_BUTTON, BS_AUTORADIOBUTTON | WS_GROUP, RECT{10, 110, 120, 130}, 5, u"Other group");
    // Set by message, which sends no click: id 5 is absent from the commands expected at the end.
    SendMessage(other, BM_SETCHECK, BST_CHECKED, 0);
    Click(check);
    EXPECT_EQ(SendMessage(check, BM_GETCHECK, 0, 0), BST_CHECKED);
    Click(check);
    EXPECT_EQ(SendMessage(check, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    Click(b);
    // C must clear B. Their group runs from A, which has WS_GROUP, up to the next control with
    // that style, so "Other group" is left alone.
    Click(c);
    EXPECT_EQ(SendMessage(a, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessage(c, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessage(other, BM_GETCHECK, 0, 0), BST_CHECKED) << "another group keeps its choice";
    EXPECT_EQ(p.Commands(), (std::vector<Command>{{BN_CLICKED, 1}, {BN_CLICKED, 1}, {BN_CLICKED, 3}, {BN_CLICKED, 4}}));
}

TEST(Edit, TypingEditingAndItsNotifications)
{
    Panel p;
    HWND e = p.Make(WC_EDIT, WS_BORDER | ES_AUTOHSCROLL, RECT{10, 10, 160, 32}, 9);
    Click(e);
    EXPECT_EQ(GetFocus(), e);
    p.Clear();
    Type(e, u"Gain 1.5");
    EXPECT_EQ(GetWindowText(e), u"Gain 1.5");
    const std::vector<Command> perKey(8 * 2, Command{0, 9});
    auto commands = p.Commands();
    // Eight characters with two reports each, EN_UPDATE always before EN_CHANGE.
    ASSERT_EQ(commands.size(), 16u);
    for (std::size_t i = 0; i < commands.size(); i += 2) {
        EXPECT_EQ(commands[i], (Command{EN_UPDATE, 9}));
        EXPECT_EQ(commands[i + 1], (Command{EN_CHANGE, 9}));
    }
    Key(e, VK_BACK, u"\b");
    Key(e, VK_HOME);
    Key(e, VK_DELETE);
    // Backspace took the 5 from the end, and Home with Delete took the G from the start.
    EXPECT_EQ(GetWindowText(e), u"ain 1.");
    // Shift+End selects to the end; typing replaces the selection.
    Key(e, VK_RIGHT);
    // Shift is given both as modifier state and as a key event, and held until End has been sent.
    // The caret stands after the "a", at 1.
    SetModifierState(true, false, false);
    KeyEvent shift;
    shift.virtualKey = VK_SHIFT;
    InjectKey(p.root, shift);
    Key(e, VK_END);
    shift.down = false;
    InjectKey(p.root, shift);
    SetModifierState(false, false, false);
    DWORD start = 0, end = 0;
    SendMessage(e, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 1u);
    // 1 to 6 covers "in 1." of "ain 1.", so typing x over it leaves "ax".
    EXPECT_EQ(end, 6u);
    Type(e, u"x");
    EXPECT_EQ(GetWindowText(e), u"ax");
    // Setting the text reports a change too; a read-only box refuses keys.
    p.Clear();
    SetWindowText(e, u"12");
    EXPECT_EQ(p.Commands().back(), (Command{EN_CHANGE, 9}));
    SendMessage(e, EM_SETREADONLY, 1, 0);
    // Refused by the read-only state; the text set by the program just before stays.
    Type(e, u"3");
    EXPECT_EQ(GetWindowText(e), u"12");
}

TEST(Edit, NumberOnlyAndLimitedText)
{
    Panel p;
    HWND e = p.Make(WC_EDIT, WS_BORDER | ES_NUMBER, RECT{10, 10, 160, 32}, 4);
    SetFocus(e);
    SendMessage(e, EM_LIMITTEXT, 3, 0);
    p.Clear();
    // The letter and the minus are dropped by ES_NUMBER; 1, 2 and 3 fill the limit of three, and
    // the 4 is refused with EN_MAXTEXT.
    Type(e, u"1a2-34");
    EXPECT_EQ(GetWindowText(e), u"123");
    auto commands = p.Commands();
    EXPECT_NE(std::find(commands.begin(), commands.end(), Command{EN_MAXTEXT, 4}), commands.end());
}

TEST(ListBox, ClicksKeysAndSorting)
{
    Panel p;
    HWND list = p.Make(WC_LISTBOX, LBS_NOTIFY | LBS_SORT | WS_BORDER, RECT{10, 10, 150, 150}, 5);
    for (const char16_t* s : {u"Saw", u"Noise", u"Sine", u"Pulse"})
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    ASSERT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 4);
    char16_t text[16] = {};
    // LBS_SORT orders the four as Noise, Pulse, Saw, Sine, so index 2 is Saw although it was added
    // first.
    SendMessage(list, LB_GETTEXT, 2, reinterpret_cast<LPARAM>(text));
    EXPECT_EQ(std::u16string(text), u"Saw");
    const int row = static_cast<int>(SendMessage(list, LB_GETITEMHEIGHT, 0, 0));
    ASSERT_GT(row, 0);
    // Setting the selection by message is silent; the user's choice is not.
    SendMessage(list, LB_SETCURSEL, 0, 0);
    EXPECT_TRUE(p.Commands().empty());
    // One and a half row heights down is the middle of the second row, index 1.
    Click(list, POINT{20, row + row / 2});
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 1);
    Key(list, VK_DOWN);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 2);
    Key(list, VK_END);
    Key(list, VK_DOWN);  // already last: no change, no notification
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 3);
    auto commands = p.Commands();
    std::erase_if(commands, [](const Command& c) { return c.code != LBN_SELCHANGE; });
    // The click to 1, Down to 2 and End to 3 make three changes. Other codes were removed first,
    // since only changes of selection are counted.
    EXPECT_EQ(commands.size(), 3u);
    // A start of -1 searches from the first item.
    EXPECT_EQ(SendMessage(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"sine")), 3)
        << "exact search ignores case";
    // Index 9 is past the four items, so the answer is an error and not a length.
    EXPECT_EQ(SendMessage(list, LB_GETTEXT, 9, reinterpret_cast<LPARAM>(text)), LB_ERR);
}

// A drop-down list with Off, Low and High, the first chosen and the list closed. The log is
// cleared last, so a test sees only its own actions.
struct Combo {
    Panel p;
    HWND box;
    Combo()
    {
        box = p.Make(WC_COMBOBOX, CBS_DROPDOWNLIST | WS_VSCROLL, RECT{20, 20, 140, 220}, 3);
        for (const char16_t* s : {u"Off", u"Low", u"High"})
            SendMessage(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        SendMessage(box, CB_SETCURSEL, 0, 0);
        RunUntilIdle();
        p.Clear();
    }
    std::vector<UINT> Codes() const
    {
        std::vector<UINT> out;
        // Focus reports are left out, so the expected sequences hold whether or not an action also
        // moved the focus.
        for (const Command& c : p.Commands())
            if (c.code != CBN_SETFOCUS && c.code != CBN_KILLFOCUS) out.push_back(c.code);
        return out;
    }
    // A point of row i of the dropped list, in the box's client coordinates.
    POINT Row(int i) const
    {
        const int height = static_cast<int>(SendMessage(box, CB_GETITEMHEIGHT, 0, 0));
        RECT r;
        GetWindowRect(box, &r);
        // Skips the field, one pixel of list border and i rows, then goes to the middle of the
        // row. With a field of 20 and rows of 16, row 2 is at 20 + 1 + 32 + 8 = 61.
        return POINT{10, (r.bottom - r.top) + 1 + i * height + height / 2};
    }
};

TEST(ComboBox, KeepsTheFieldHeightAndDropsBelow)
{
    Combo c;
    RECT r;
    GetWindowRect(c.box, &r);
    const int item = static_cast<int>(SendMessage(c.box, CB_GETITEMHEIGHT, 0, 0));
    // The window was created 200 high, but the closed box takes its height from the item height.
    EXPECT_EQ(r.bottom - r.top, item + kComboFieldPadding);
    RECT dropped;
    SendMessage(c.box, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
    EXPECT_EQ(dropped.bottom - dropped.top, 200) << "the height given sets how far the list may drop";
    EXPECT_EQ(GetWindowText(c.box), u"Off");
}

TEST(ComboBox, ChoosingFromTheDroppedList)
{
    Combo c;
    Click(c.box);
    // The list must stay open after the release that ends the opening click.
    EXPECT_EQ(SendMessage(c.box, CB_GETDROPPEDSTATE, 0, 0), 1);
    EXPECT_EQ(c.Codes(), (std::vector<UINT>{CBN_DROPDOWN}));
    MoveTo(c.box, c.Row(2));
    Press(c.box, c.Row(2));
    Release(c.box, c.Row(2));
    RunUntilIdle();
    EXPECT_EQ(SendMessage(c.box, CB_GETDROPPEDSTATE, 0, 0), 0);
    EXPECT_EQ(SendMessage(c.box, CB_GETCURSEL, 0, 0), 2);
    // The choice is announced before the list closes, and the change of selection after it.
    EXPECT_EQ(c.Codes(), (std::vector<UINT>{CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE}));
    // A capture left behind would keep drawing mouse input to a box whose list is gone.
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST(ComboBox, PressOutsideCancelsAndKeysStep)
{
    Combo c;
    Click(c.box);
    // The point is clear of both the field and the dropped area, which end at (140, 220).
    Click(c.p.root, POINT{350, 250});
    EXPECT_EQ(SendMessage(c.box, CB_GETDROPPEDSTATE, 0, 0), 0);
    EXPECT_EQ(SendMessage(c.box, CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(c.Codes(), (std::vector<UINT>{CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP}));
    c.p.Clear();
    SetFocus(c.box);
    Key(c.box, VK_DOWN);
    Key(c.box, VK_DOWN);
    Key(c.box, VK_DOWN);
    // From 0, two steps reach the last item, 2. The third changes nothing, which is why only two
    // changes are reported.
    EXPECT_EQ(SendMessage(c.box, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(c.Codes(), (std::vector<UINT>{CBN_SELCHANGE, CBN_SELCHANGE}));
}

TEST(ComboBox, DestroyedByItsParentWhileDropped)
{
    Combo c;
    c.p.tw.SetHandler(c.p.root, [&](HWND, UINT m, WPARAM w, LPARAM, LRESULT&) {
        // The parent destroys the box in the middle of the box's own notification, before the list
        // has closed. After SendMessage returns, the control may not touch its window or state as
        // if it still existed, and the capture must be gone too.
        if (m == WM_COMMAND && HIWORD(w) == CBN_SELENDOK) DestroyWindow(c.box);
        return false;
    });
    Click(c.box);
    Press(c.box, c.Row(1));
    Release(c.box, c.Row(1));
    RunUntilIdle();
    EXPECT_FALSE(IsWindow(c.box));
    EXPECT_EQ(GetCapture(), nullptr);
}

// A bar 200 long and 30 across, lying or standing by style, with range 0 to 100, page 10 and
// position 50. Setting this up is kept out of the log.
struct Slider {
    Panel p;
    HWND bar;
    explicit Slider(DWORD style = 0)
    {
        bar = p.Make(TRACKBAR_CLASS, style, (style & TBS_VERT) ? RECT{10, 10, 40, 210} : RECT{10, 10, 210, 40}, 6);
        SendMessage(bar, TBM_SETRANGEMIN, 0, 0);
        SendMessage(bar, TBM_SETRANGEMAX, 0, 100);
        SendMessage(bar, TBM_SETPAGESIZE, 0, 10);
        SendMessage(bar, TBM_SETPOS, 1, 50);
        p.Clear();
    }
    int Pos() const { return static_cast<int>(SendMessage(bar, TBM_GETPOS, 0, 0)); }
    // Asks the control for the thumb's rectangle, so tests need not know how positions map to
    // pixels.
    POINT Thumb() const
    {
        RECT r;
        SendMessage(bar, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&r));
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
};

TEST(TrackBar, DraggingTheThumbReportsTrackThenPositionThenEnd)
{
    Slider s;
    const POINT from = s.Thumb();
    Press(s.bar, from);
    // The bar is 30 high, so 40 further down is outside it, while the 30 to the right still move
    // the value.
    MoveTo(s.bar, POINT{from.x + 30, from.y + 40});  // off the bar sideways still drags
    MoveTo(s.bar, POINT{400, from.y});               // past the end: the maximum
    Release(s.bar, POINT{400, from.y});
    RunUntilIdle();
    EXPECT_EQ(s.Pos(), 100);
    auto scrolls = s.p.Scrolls(WM_HSCROLL);
    ASSERT_EQ(scrolls.size(), 4u);
    EXPECT_EQ(scrolls[0].first, TB_THUMBTRACK);
    // Bounds instead of an exact value, because the result of 30 pixels depends on the margins and
    // thumb size.
    EXPECT_GT(scrolls[0].second, 50);
    EXPECT_LT(scrolls[0].second, 100);
    EXPECT_EQ(scrolls[1], (std::pair<UINT, int>{TB_THUMBTRACK, 100}));
    EXPECT_EQ(scrolls[2], (std::pair<UINT, int>{TB_THUMBPOSITION, 100}));
    EXPECT_EQ(scrolls[3].first, TB_ENDTRACK);
    EXPECT_EQ(s.p.tw.Of(WM_HSCROLL)[0].lParam, reinterpret_cast<LPARAM>(s.bar));
}

TEST(TrackBar, ChannelClicksPageAndKeysStepWithinTheRange)
{
    Slider s;
    const POINT thumb = s.Thumb();
    Click(s.bar, POINT{thumb.x + 40, thumb.y});
    EXPECT_EQ(s.Pos(), 60);
    // Measured from the thumb's first place. The thumb now stands at 60, further right, so this
    // point is still before it and pages back to 50.
    Click(s.bar, POINT{thumb.x - 40, thumb.y});
    EXPECT_EQ(s.Pos(), 50);
    SetFocus(s.bar);
    Key(s.bar, VK_RIGHT);
    EXPECT_EQ(s.Pos(), 51);
    Key(s.bar, VK_HOME);
    // Already at the minimum: the position stays 0, yet TB_LINEUP and TB_ENDTRACK are still
    // reported, as the codes below show.
    Key(s.bar, VK_LEFT);
    EXPECT_EQ(s.Pos(), 0);
    auto scrolls = s.p.Scrolls(WM_HSCROLL);
    std::vector<UINT> codes;
    for (auto& [code, pos] : scrolls) codes.push_back(code);
    EXPECT_EQ(codes, (std::vector<UINT>{TB_PAGEDOWN, TB_ENDTRACK, TB_PAGEUP, TB_ENDTRACK, TB_LINEDOWN, TB_ENDTRACK,
                                        TB_TOP, TB_ENDTRACK, TB_LINEUP, TB_ENDTRACK}));
    // A position set by message is clamped and not reported.
    s.p.Clear();
    SendMessage(s.bar, TBM_SETPOS, 1, 250);
    EXPECT_EQ(s.Pos(), 100);
    EXPECT_TRUE(s.p.Scrolls(WM_HSCROLL).empty());
}

TEST(TrackBar, VerticalBarsHaveTheMinimumAtTheTop)
{
    Slider s(TBS_VERT);
    const POINT thumb = s.Thumb();
    Press(s.bar, thumb);
    // Above the top edge, so the position is held at the minimum, 0.
    MoveTo(s.bar, POINT{thumb.x, -50});
    Release(s.bar, POINT{thumb.x, -50});
    RunUntilIdle();
    EXPECT_EQ(s.Pos(), 0);
    EXPECT_FALSE(s.p.Scrolls(WM_VSCROLL).empty());
    EXPECT_TRUE(s.p.Scrolls(WM_HSCROLL).empty());
}

// An edit box showing 5 and an up-down control beside it, with range 0 to 10 and position 5. The
// buddy is attached before the position is set, so that the two agree from the start.
struct Spin {
    Panel p;
    HWND buddy, spin;
    Spin()
    {
        buddy = p.Make(WC_EDIT, WS_BORDER, RECT{10, 10, 60, 32}, 1, u"5");
        spin = p.Make(UPDOWN_CLASS, UDS_SETBUDDYINT | UDS_ARROWKEYS, RECT{60, 10, 76, 32}, 2);
        SendMessage(spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy), 0);
        SendMessage(spin, UDM_SETRANGE32, 0, 10);
        SendMessage(spin, UDM_SETPOS32, 0, 5);
        p.Clear();
    }
    // The control is 22 high, so its halves meet at 11: 3 falls in the upper button and 18 in the
    // lower.
    POINT Upper() const { return POINT{8, 3}; }
    POINT Lower() const { return POINT{8, 18}; }
    int Pos() const { return static_cast<int>(SendMessage(spin, UDM_GETPOS32, 0, 0)); }
};

TEST(UpDown, StepsAskTheParentThenWriteTheBuddy)
{
    Spin s;
    std::vector<std::pair<int, int>> asked;
    s.p.onNotify = [&](NMHDR* h) -> LRESULT {
        if (h->code != UDN_DELTAPOS) return 0;
        auto* nm = reinterpret_cast<NMUPDOWN*>(h);
        asked.emplace_back(nm->iPos, nm->iDelta);
        // A non-zero answer refuses the step. The first two clicks give 6 and 7; the third asks
        // with position 7 and step 1, and 8 is too far.
        return nm->iPos + nm->iDelta > 7 ? 1 : 0;  // refuse going past 7
    };
    Click(s.spin, s.Upper());
    Click(s.spin, s.Upper());
    Click(s.spin, s.Upper());
    EXPECT_EQ(s.Pos(), 7);
    EXPECT_EQ(GetWindowText(s.buddy), u"7");
    EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{5, 1}, {6, 1}, {7, 1}}));
    auto scrolls = s.p.Scrolls(WM_VSCROLL);
    // The refused third step reports no new position, but releasing the button still ends the
    // scroll.
    EXPECT_EQ(
        scrolls,
        (std::vector<std::pair<UINT, int>>{
            {SB_THUMBPOSITION, 6}, {SB_ENDSCROLL, 0}, {SB_THUMBPOSITION, 7}, {SB_ENDSCROLL, 0}, {SB_ENDSCROLL, 0}}));
    // The buddy's own number is where the next step starts; the arrow keys
    // in the buddy step too.
    SetWindowText(s.buddy, u"2");
    SetFocus(s.buddy);
    // The key goes to the edit box; UDS_ARROWKEYS lets the up-down control act on it. It counts
    // down from the text 2, not from its own 7.
    Key(s.buddy, VK_DOWN);
    EXPECT_EQ(GetWindowText(s.buddy), u"1");
    Key(s.buddy, VK_DOWN);
    Key(s.buddy, VK_DOWN);
    EXPECT_EQ(s.Pos(), 0) << "the range holds without UDS_WRAP";
}

TEST(UpDown, HeldButtonRepeatsByTimerAndDefaultRangeRunsDown)
{
    Spin s;
    Press(s.spin, s.Lower());
    RunUntilIdle();
    EXPECT_EQ(s.Pos(), 4);
    // The press itself gave 4. The 500 ms wait and the two of 100 ms bring one repeat each: 3, 2,
    // 1.
    s.p.Advance(500);
    s.p.Advance(100);
    s.p.Advance(100);
    EXPECT_EQ(s.Pos(), 1);
    Release(s.spin, s.Lower());
    s.p.Advance(1000);
    EXPECT_EQ(s.Pos(), 1) << "no repeats after the release";

    // Given no range, so its defaults show: the lower end is 100 and the upper end 0.
    HWND plain = s.p.Make(UPDOWN_CLASS, 0, RECT{100, 10, 116, 32}, 3);
    int lower = 0, upper = 0;
    SendMessage(plain, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lower), reinterpret_cast<LPARAM>(&upper));
    EXPECT_EQ(lower, 100);
    EXPECT_EQ(upper, 0);
    SendMessage(plain, UDM_SETPOS32, 0, 50);
    Click(plain, POINT{8, 3});
    EXPECT_EQ(SendMessage(plain, UDM_GETPOS32, 0, 0), 49) << "the upper button moves towards the upper end, 0";
}

TEST(ToolTip, ShowsTheToolTextAfterTheDelayAndHidesOnLeaving)
{
    Panel p;
    HWND knob = p.tw.Create(p.root, RECT{50, 50, 100, 100}, WS_CHILD | WS_VISIBLE, {}, 0, 77);
    HWND tip = CreateWindowEx(WS_EX_TOPMOST, TOOLTIPS_CLASS, u"", WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0, p.root, 0,
                              nullptr, nullptr);
    ASSERT_TRUE(IsWindow(tip));
    TOOLINFO ti;
    // Makes uId a window handle, so the whole knob is the tool. The callback text means the tip
    // asks ti.hwnd, the root, for its words when it is about to show.
    ti.uFlags = TTF_IDISHWND;
    ti.hwnd = p.root;
    ti.uId = reinterpret_cast<UINT_PTR>(knob);
    ti.lpszText = LPSTR_TEXTCALLBACK;
    ASSERT_TRUE(SendMessage(tip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti)));
    // The tip gets no mouse input of its own for the knob, so the hook relays it. Returning false
    // lets the message go on to its window.
    auto previous = SetPreTranslateHook([tip](MSG& m) {
        if (m.message >= WM_MOUSEMOVE && m.message <= WM_MOUSEHWHEEL)
            SendMessage(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
        return false;
    });
    int asked = 0;
    p.onNotify = [&](NMHDR* h) -> LRESULT {
        if (h->code != TTN_GETDISPINFO) return 0;
        ++asked;
        EXPECT_EQ(h->idFrom, reinterpret_cast<UINT_PTR>(knob));
        // A literal lasts for the whole program, so the pointer stays valid after the handler
        // returns.
        reinterpret_cast<NMTTDISPINFO*>(h)->lpszText = const_cast<char16_t*>(u"Cutoff 440 Hz");
        return 0;
    };
    MoveTo(knob, POINT{10, 10});
    // 100 ms is too soon; the next 500 bring the total to 600, past the delay. The text is asked
    // for once.
    p.Advance(100);
    EXPECT_FALSE(IsWindowVisible(tip));
    p.Advance(500);
    EXPECT_TRUE(IsWindowVisible(tip));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(GetWindowText(tip), u"Cutoff 440 Hz");
    RECT r;
    GetWindowRect(tip, &r);
    // Created with no size, so a width above zero shows that the tip fitted itself to its text.
    EXPECT_GT(r.right - r.left, 0);
    MoveTo(p.root, POINT{300, 250});
    RunUntilIdle();
    EXPECT_FALSE(IsWindowVisible(tip));
    // The hook holds the tip's handle, so it is replaced before the tip is destroyed.
    SetPreTranslateHook(previous);
    DestroyWindow(tip);
}

}  // namespace
