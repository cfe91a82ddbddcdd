/*
 * Builds small windows and controls, injects mouse, key and timer input, and compares what the
 * handlers recorded with what was expected. PanelWnd is the usual parent: it logs its messages
 * into vectors, so a test can check both order and arguments. Input handlers run during the
 * gesture call, while painting waits for RunUntilIdle, so tests pump before they look at pixels or
 * drawing state. The message sink, the test clock and the headless services are shared by the
 * whole process, so each test that changes one puts it back before it ends.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/gdi/Drawing.h"
#include "platform/win/MessageBox.h"
#include "platform/wnd/CControls.h"
#include "platform/wnd/CPaintDC.h"
#include "platform/wnd/CWnd.h"
#include "platform/wnd/ModalServices.h"
#include "platform/wnd/Roots.h"
#include "platform/wnd/Shell.h"
#include "tests/platform/wnd/Gestures.h"

namespace {
using namespace vn::wnd;
using namespace vn::wnd::test;

// Catches message boxes for the length of a scope. The constructor keeps the sink it replaces and
// the destructor puts that one back, so nested sinks must be destroyed in reverse order of
// creation.
class RecordingSink final : public vn::win::MessageSink {
public:
    RecordingSink() { previous_ = vn::win::SetMessageSink(this); }
    ~RecordingSink() override { vn::win::SetMessageSink(previous_); }
    int Show(const vn::win::MessageBoxRequest& r) noexcept override
    {
        // Copies the text into an owned string, so the tests can read it after the request is
        // gone.
        texts.emplace_back(r.text);
        return IDOK;
    }
    std::vector<std::u16string> texts;

private:
    vn::win::MessageSink* previous_ = nullptr;
};

// A panel window of the class library that notes what its handlers saw.
class PanelWnd : public CWnd {
public:
    std::vector<std::string> seen;
    std::vector<std::pair<int, unsigned>> commands;  // id, code
    std::vector<unsigned> scrolls;
    // Three different channel values, so that a swapped red and blue would show up in the pixel
    // check.
    vn::gdi::COLORREF fill = vn::gdi::RGB(10, 20, 30);

    bool CreatePanel(RECT r)
    {
        // Turns the edges into a position and a size: {50, 60, 250, 160} becomes 200 wide and 100
        // high at (50, 60).
        return CreateEx(0, AfxRegisterWndClass(0), u"Panel", WS_POPUP | WS_VISIBLE, r.left, r.top, r.right - r.left,
                        r.bottom - r.top, nullptr, 0);
    }
    int OnCreate(CREATESTRUCT* cs) override
    {
        seen.push_back("create " + std::to_string(cs->cx) + "x" + std::to_string(cs->cy));
        return CWnd::OnCreate(cs);
    }
    void OnSize(UINT, int cx, int cy) override
    {
        seen.push_back("size " + std::to_string(cx) + "x" + std::to_string(cy));
    }
    void OnPaint() override
    {
        // The paint DC must live until the handler returns, because its constructor begins the
        // painting and its destructor ends it.
        CPaintDC dc(this);
        CRect r;
        GetClientRect(&r);
        HBRUSH brush = vn::gdi::CreateSolidBrush(fill);
        vn::gdi::FillRect(dc, &r, brush);
        // The brush belongs to this handler and is made anew for each paint, so it has to be
        // deleted here or every repaint would leak one.
        vn::gdi::DeleteObject(brush);
        seen.push_back("paint");
    }
    void OnLButtonDown(UINT flags, CPoint p) override
    {
        seen.push_back("down " + std::to_string(p.x) + "," + std::to_string(p.y) + ((flags & MK_LBUTTON) ? " L" : ""));
    }
    bool OnCommand(WPARAM w, LPARAM) override
    {
        // A command packs the control id into the low word and the notification code into the high
        // word. Returning true marks it as handled.
        commands.emplace_back(LOWORD(w), HIWORD(w));
        return true;
    }
    void OnHScroll(UINT code, UINT, CWnd*) override { scrolls.push_back(code); }
    void OnTimer(UINT_PTR id) override { seen.push_back("timer " + std::to_string(id)); }
    void OnDestroy() override
    {
        seen.push_back("destroy");
        CWnd::OnDestroy();
    }
};

TEST(CWnd, HandlersGetTheirMessagesFromCreationToDestruction)
{
    PanelWnd panel;
    ASSERT_TRUE(panel.CreatePanel(RECT{50, 60, 250, 160}));
    ASSERT_TRUE(IsWindow(panel.m_hWnd));
    EXPECT_EQ(CWnd::FromHandlePermanent(panel.m_hWnd), &panel);
    // Creation and sizing are reported inside CreatePanel, but the paint is delivered when the
    // queue is drained. That is why "paint" is expected last.
    RunUntilIdle();
    // Stops the test before the indexed reads below if too few entries were logged.
    ASSERT_GE(panel.seen.size(), 3u);
    EXPECT_EQ(panel.seen[0], "create 200x100");
    EXPECT_EQ(panel.seen[1], "size 200x100");
    EXPECT_EQ(panel.seen.back(), "paint");
    const vn::gdi::Surface* surface = RootSurface(panel.m_hWnd);
    ASSERT_NE(surface, nullptr);
    // The middle of the 200 x 100 panel. The surface keeps red in the high colour byte, so RGB(10,
    // 20, 30) reads back as 0A 14 1E, while a COLORREF holds red in the lowest byte.
    EXPECT_EQ(surface->Pixel(100, 50), 0x000A141Eu);
    Click(panel.m_hWnd, POINT{12, 34});
    // The release adds no entry because PanelWnd does not log it, so the press is still the last
    // one.
    EXPECT_EQ(panel.seen.back(), "down 12,34 L");
    panel.DestroyWindow();
    EXPECT_EQ(panel.seen.back(), "destroy");
    EXPECT_EQ(panel.m_hWnd, nullptr);
}

// A button that takes its own clicks (reflection) when asked to.
class SelfishButton : public CButton {
public:
    // The answer of the reflected handler: true keeps the click from the parent, false lets it go
    // on there.
    bool keep = true;
    int reflected = 0;
    bool OnReflectedCommand(UINT code) override
    {
        if (code == BN_CLICKED) ++reflected;
        return keep;
    }
};

class WatchedSlider : public CSliderCtrl {
public:
    std::vector<UINT> codes;
    bool OnReflectedScroll(UINT, UINT code, UINT) override
    {
        codes.push_back(code);
        // Keeps the end notification for itself and lets the other codes through, so the parent's
        // list must come out shorter than the slider's.
        return code == TB_ENDTRACK;  // the parent sees everything but the end
    }
};

TEST(CWnd, ReflectedNotificationsReachTheControlFirst)
{
    PanelWnd panel;
    panel.CreatePanel(RECT{0, 0, 300, 200});
    SelfishButton button;
    ASSERT_TRUE(button.Create(u"Go", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(10, 10, 80, 35), &panel, 21));
    CButton plain;
    plain.Create(u"Plain", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(100, 10, 170, 35), &panel, 22);
    WatchedSlider slider;
    slider.Create(WS_CHILD | WS_VISIBLE, CRect(10, 60, 210, 90), &panel, 23);
    slider.SetRange(0, 10);
    RunUntilIdle();
    // With keep set, this click raises reflected to 1 and stops there. The second click raises it
    // to 2 and goes on to the panel as {21, BN_CLICKED}, and the plain button adds {22,
    // BN_CLICKED}.
    Click(button.m_hWnd);
    button.keep = false;
    Click(button.m_hWnd);
    Click(plain.m_hWnd);
    EXPECT_EQ(button.reflected, 2);
    EXPECT_EQ(panel.commands, (std::vector<std::pair<int, unsigned>>{{21, BN_CLICKED}, {22, BN_CLICKED}}));
    SetFocus(slider.m_hWnd);
    Key(slider.m_hWnd, VK_RIGHT);
    // One arrow key gives a step and then an end of tracking. The slider sees both, the panel gets
    // just the step, and the position moves from 0 to 1.
    EXPECT_EQ(slider.codes, (std::vector<UINT>{TB_LINEDOWN, TB_ENDTRACK}));
    EXPECT_EQ(panel.scrolls, (std::vector<unsigned>{TB_LINEDOWN}));
    EXPECT_EQ(slider.GetPos(), 1);
}

class OwnerDrawnButton : public CButton {
public:
    int drawn = 0;
    UINT lastState = 0;
    void DrawItem(DRAWITEMSTRUCT* item) override
    {
        ++drawn;
        // Keeps the state of the latest drawing, which the test compares before and after the
        // release.
        lastState = item->itemState;
        HBRUSH brush = vn::gdi::CreateSolidBrush(vn::gdi::RGB(200, 0, 0));
        vn::gdi::FillRect(item->hDC, &item->rcItem, brush);
        vn::gdi::DeleteObject(brush);
    }
};

TEST(CWnd, OwnerDrawnButtonsDrawThroughReflection)
{
    PanelWnd panel;
    panel.CreatePanel(RECT{0, 0, 300, 200});
    OwnerDrawnButton button;
    button.Create(u"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(10, 10, 50, 40), &panel, 5);
    RunUntilIdle();
    EXPECT_GE(button.drawn, 1);
    // The point (20, 20) lies inside the button's rectangle, 10 to 50 by 10 to 40, so the button's
    // red must cover the panel's own fill there.
    EXPECT_EQ(RootSurface(panel.m_hWnd)->Pixel(20, 20), 0x00C80000u);
    // Press and release are sent apart, with a pump after each, because the selected state becomes
    // visible in lastState when the button is redrawn.
    Press(button.m_hWnd, POINT{5, 5});
    RunUntilIdle();
    EXPECT_TRUE(button.lastState & ODS_SELECTED);
    Release(button.m_hWnd, POINT{5, 5});
    RunUntilIdle();
    EXPECT_FALSE(button.lastState & ODS_SELECTED);
    EXPECT_EQ(panel.commands, (std::vector<std::pair<int, unsigned>>{{5, BN_CLICKED}}));
}

// A window that deletes itself when clicked: destroyed inside its own
// handler, its object freed after the last message.
class Transient : public CWnd {
public:
    // Counted outside the objects, since the test has to learn of the deletion without touching
    // the deleted object.
    static inline int alive = 0;
    Transient() { ++alive; }
    ~Transient() override { --alive; }
    // The object is gone when DestroyWindow returns; the window system
    // must not touch it on the way out.
    void OnLButtonDown(UINT, CPoint) override { DestroyWindow(); }
    // Requires an object made with new, and no member may be used after this line.
    void PostNcDestroy() override { delete this; }
};

TEST(CWnd, DestroyedInsideItsHandlerAndDeletedInPostNcDestroy)
{
    PanelWnd panel;
    panel.CreatePanel(RECT{0, 0, 300, 200});
    auto* t = new Transient;
    ASSERT_TRUE(t->CreateEx(0, AfxRegisterWndClass(0), u"", WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, panel.m_hWnd, 1));
    // The handle is copied now because t dangles once the click has run.
    const HWND h = t->m_hWnd;
    RunUntilIdle();
    EXPECT_EQ(Transient::alive, 1);
    // The press calls OnLButtonDown, which calls DestroyWindow, which ends in PostNcDestroy and
    // the delete. The rest of the click then meets a window that no longer exists.
    Click(h);
    EXPECT_EQ(Transient::alive, 0);
    EXPECT_FALSE(IsWindow(h));
    // The handle is dead: messages to it go nowhere.
    EXPECT_EQ(SendMessage(h, WM_LBUTTONDOWN, 0, 0), 0);
    EXPECT_EQ(CWnd::FromHandle(h), nullptr);
}

class Throwing : public CWnd {
public:
    void OnTimer(UINT_PTR) override { throw std::runtime_error("the skin file is damaged"); }
};

TEST(CWnd, AnExceptionInAHandlerIsReportedAndStaysInside)
{
    RecordingSink sink;
    Throwing w;
    w.CreateEx(0, AfxRegisterWndClass(0), u"", WS_POPUP, 0, 0, 10, 10, nullptr, 0);
    // Sends the timer message directly, so no timer has to be set. The call is synchronous, so an
    // exception leaving the handler would surface right here.
    EXPECT_NO_THROW(w.SendMessage(WM_TIMER, 3));
    ASSERT_EQ(sink.texts.size(), 1u);
    EXPECT_NE(sink.texts[0].find(u"the skin file is damaged"), std::u16string::npos);
    EXPECT_TRUE(IsWindow(w.m_hWnd)) << "the window lives on";
}

TEST(CWnd, TemporaryWrappersAndSubclassing)
{
    PanelWnd panel;
    panel.CreatePanel(RECT{0, 0, 300, 200});
    // Created through the plain API without a CWnd object, so the permanent lookup finds nothing
    // while FromHandle supplies a temporary wrapper. GetDlgItem must then return that same
    // wrapper.
    HWND raw =
        CreateWindowEx(0, WC_EDIT, u"abc", WS_CHILD | WS_VISIBLE, 10, 10, 100, 20, panel.m_hWnd, 9, nullptr, nullptr);
    CWnd* temp = CWnd::FromHandle(raw);
    ASSERT_NE(temp, nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(raw), nullptr);
    EXPECT_EQ(temp->GetWindowText(), CString(u"abc"));
    EXPECT_EQ(temp->GetParent(), &panel);
    EXPECT_EQ(panel.GetDlgItem(9), temp);

    // Subclassed, the object sees the control's messages and the control
    // still works underneath.
    class UpperEdit : public CEdit {
    public:
        void OnChar(UINT ch, UINT repeat, UINT flags) override
        {
            // Shifts the letter to upper case, for example 'd' - 'a' + 'A' gives 'D', and hands
            // the changed character straight to the control's own procedure. Other characters,
            // such as '1', take the normal base path.
            if (ch >= 'a' && ch <= 'z') {
                DefWindowProc(WM_CHAR, ch - 'a' + 'A', MAKELPARAM(repeat, flags));
                return;
            }
            CEdit::OnChar(ch, repeat, flags);
        }
    } upper;
    ASSERT_TRUE(upper.SubclassDlgItem(9, &panel));
    EXPECT_EQ(CWnd::FromHandle(raw), &upper);
    upper.SetFocus();
    // Puts the caret behind the three letters of "abc", so the typed text is appended.
    upper.SetSel(3, 3);
    Type(raw, u"d1");
    EXPECT_EQ(upper.GetWindowText(), CString(u"abcD1"));
    // Gives the control back its former procedure without destroying it. The "e" typed next
    // therefore stays lower case.
    EXPECT_EQ(upper.UnsubclassWindow(), raw);
    Type(raw, u"e");
    EXPECT_EQ(GetWindowText(raw), u"abcD1e");
    EXPECT_TRUE(IsWindow(raw));
}

// The tool-tip path the panels use: the window answers hit tests and the
// text request.
class TipWnd : public PanelWnd {
public:
    int asked = 0;
    std::intptr_t OnToolHitTest(CPoint p, TOOLINFO* info) const override
    {
        // The tool covers 50 up to but not including 100 in both directions, and -1 means no tool
        // at the point. So (70, 70) hits and (200, 150) misses.
        if (p.x < 50 || p.x >= 100 || p.y < 50 || p.y >= 100) return -1;
        info->hwnd = m_hWnd;
        info->uId = static_cast<UINT_PTR>(-2);
        info->rect = RECT{50, 50, 100, 100};
        // Supplies no text yet. It makes the tip ask for it with TTN_NEEDTEXT, which arrives in
        // OnNotify below.
        info->lpszText = LPSTR_TEXTCALLBACK;
        return 1;
    }
    bool OnNotify(WPARAM, LPARAM l, LRESULT* result) override
    {
        auto* h = reinterpret_cast<NMHDR*>(l);
        if (h->code != TTN_NEEDTEXT) return false;
        ++asked;
        // The pointer is read after the handler returns, so it must outlive the call, as a string
        // literal does. The cast merely fits the field's type, and nobody may write through it.
        reinterpret_cast<NMTTDISPINFO*>(l)->lpszText = const_cast<char16_t*>(u"Resonance");
        *result = 0;
        return true;
    }
};

TEST(CWnd, ToolTipsFollowTheHitTest)
{
    std::uint64_t now = 0;
    // The clock reads the local variable by reference, so the test moves time by changing it and
    // need not sleep.
    SetClockForTesting([&] { return now; });
    {
        TipWnd w;
        w.CreatePanel(RECT{0, 0, 300, 200});
        w.EnableToolTips(true);
        RunUntilIdle();
        MoveTo(w.m_hWnd, POINT{70, 70});
        // Moves time far enough past the hover for the tip to appear at the next pump.
        now += 1000;
        RunUntilIdle();
        HWND tip = CWnd::ToolTipWindow();
        ASSERT_NE(tip, nullptr);
        EXPECT_TRUE(IsWindowVisible(tip));
        EXPECT_EQ(GetWindowText(tip), u"Resonance");
        EXPECT_EQ(w.asked, 1);
        MoveTo(w.m_hWnd, POINT{200, 150});
        RunUntilIdle();
        EXPECT_FALSE(IsWindowVisible(tip));
    }
    // Drops the lambda before the variable it refers to goes out of scope. The inner block has
    // already destroyed the window by then.
    SetClockForTesting({});
}

TEST(Shell, FileDialogAndSystemCommandGoThroughTheServices)
{
    RecordingSink sink;
    Headless().Reset();
    // Stands in for the desktop's file dialog: opening yields a path, saving yields an error, so
    // one script covers both outcomes.
    Headless().fileScript = [](const FileDialogRequest& r) {
        FileDialogResult result;
        if (r.open)
            result.path = u"/home/user/patches/bass.fxp";
        else
            result.error = u"zenity is not installed";
        return result;
    };
    // The filter is a list of name and pattern pairs split by bars and closed by a double bar, so
    // this one gives two pairs.
    CFileDialog open(true, u"fxp", u"", OFN_FILEMUSTEXIST, u"Programs (*.fxp)|*.fxp|All files|*.*||");
    EXPECT_EQ(open.DoModal(), IDOK);
    EXPECT_EQ(open.GetPathName(), CString(u"/home/user/patches/bass.fxp"));
    EXPECT_EQ(open.GetFileName(), CString(u"bass.fxp"));
    EXPECT_EQ(open.GetFileExt(), CString(u"fxp"));
    EXPECT_EQ(open.GetFileTitle(), CString(u"bass"));
    ASSERT_EQ(Headless().fileRequests.size(), 1u);
    // Refers into the request list, so it must be read before another dialog can add to that list.
    const FileDialogRequest& r = Headless().fileRequests[0];
    EXPECT_EQ(r.defaultExtension, u"fxp");
    ASSERT_EQ(r.filters.size(), 2u);
    EXPECT_EQ(r.filters[0], (std::pair<std::u16string, std::u16string>{u"Programs (*.fxp)", u"*.fxp"}));
    EXPECT_EQ(r.filters[1].second, u"*.*");

    CFileDialog save(false, u"fxb");
    // An error from the service counts as a cancel for the caller, and the reason goes to the
    // message sink.
    EXPECT_EQ(save.DoModal(), IDCANCEL);
    ASSERT_EQ(sink.texts.size(), 1u) << "a failed dialog says why";
    EXPECT_NE(sink.texts[0].find(u"zenity"), std::u16string::npos);

    // ShellExecute reports success with a value above 32, so 32 or less is a failure.
    EXPECT_LE(ShellExecute(nullptr, u"open", u"https://example.org/manual", u"", u"", 1), 32)
        << "headless starts nothing";
    Headless().commandScript = [](const SystemCommandRequest&) { return SystemCommandResult{true, {}}; };
    EXPECT_GT(ShellExecute(nullptr, u"open", u"/tmp/readme.txt", u"", u"", 1), 32);
    // The refused first command was recorded too, so the second one is at index 1.
    ASSERT_EQ(Headless().commandRequests.size(), 2u);
    EXPECT_EQ(Headless().commandRequests[1].target, u"/tmp/readme.txt");
    EXPECT_EQ(Headless().commandRequests[1].verb, u"open");
    Headless().Reset();

    EXPECT_TRUE(ParseFilterText(u"").empty());
    EXPECT_EQ(ParseFilterText(u"Wave|*.wav").size(), 1u) << "an unterminated last pair still counts";
    // A name without a pattern makes no pair and is dropped.
    EXPECT_TRUE(ParseFilterText(u"Odd|").empty());
}

}  // namespace
