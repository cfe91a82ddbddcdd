/*
 * Shows panel objects in a headless root window, feeds them input and checks that partial repaints
 * match a full one. Messages enter through PanelWindow's handlers, which use the inherited routing
 * or pick a receiver from the process-wide focus, capture and menu-target pointers; Box logs what
 * arrives, in most cases before its base class acts on it. Painting is deferred: a redraw request
 * only marks an area invalid, and PaintPending then runs the message loop so the paint handlers
 * execute. Pixels therefore have to be read after PaintPending, an order the property check at the
 * end depends on.
 */
#include "testkit/PanelRig.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <set>

#include "gui/ContextMenuBuilder.h"
#include "gui/GuiState.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/Drawing.h"
#include "platform/wnd/CPaintDC.h"
#include "platform/wnd/Cursors.h"
#include "platform/wnd/Messaging.h"
#include "platform/wnd/Painting.h"
#include "platform/wnd/Roots.h"
#include "platform/wnd/Windows.h"

namespace vn::testkit {

namespace {

using vn::wnd::UINT;

// TestClock is installed as a plain function with no context, so its time lives here and all
// ScopedGuiClock objects share it.
std::uint32_t clock_now = 0;

std::uint32_t TestClock()
{
    return clock_now;
}

// Integer halving per channel: (200, 101, 0) becomes (100, 50, 0). Black stays black, so a black
// Box shows neither its lines nor its text.
vn::gdi::COLORREF Darker(vn::gdi::COLORREF c)
{
    return vn::gdi::RGB(vn::gdi::GetRValue(c) / 2, vn::gdi::GetGValue(c) / 2, vn::gdi::GetBValue(c) / 2);
}

void Fill(CDC& dc, const CRect& r, vn::gdi::COLORREF colour)
{
    CBrush brush(colour);
    dc.FillRect(&r, &brush);
}

// RDW_UPDATENOW is left out on purpose of batching: several requests can gather in one invalid
// region before PaintPending paints it.
constexpr unsigned kRedraw = vn::wnd::RDW_INVALIDATE | vn::wnd::RDW_ALLCHILDREN | vn::wnd::RDW_ERASE;
// A pixel that stays this colour after the cell pass was not repainted. Objects under test should
// not paint in it, or a missed pixel would compare equal.
constexpr vn::gdi::COLORREF kScramble = vn::gdi::RGB(255, 0, 255);

}  // namespace

// Only the pointers are cleared: no object is deleted and no OnKillFocus is sent. Use it between
// tests, so that input is not routed to an object an earlier test has destroyed.
void ResetGuiState()
{
    FocusVisual = nullptr;
    KeyListenerVisual = nullptr;
    CaptureVisual = nullptr;
    MenuTargetVisual = nullptr;
    LastPressTime = 0;
    DragOrigin = CPoint();
    // The window-level capture is separate from CaptureVisual; left in place, it would keep
    // sending mouse messages to the old window.
    vn::wnd::ReleaseCapture();
}

ScopedGuiClock::ScopedGuiClock(std::uint32_t start)
{
    // The time is set before the hook goes in, so the first reading is already the start value.
    clock_now = start;
    SetGuiClock(&TestClock);
}

ScopedGuiClock::~ScopedGuiClock()
{
    SetGuiClock(nullptr);
}

void ScopedGuiClock::Set(std::uint32_t now)
{
    clock_now = now;
}

void ScopedGuiClock::Advance(std::uint32_t ms)
{
    // Unsigned arithmetic wraps: 0xFFFFFFFF advanced by 2 reads 1, which lets a test cross the
    // wrap of a millisecond counter.
    clock_now += ms;
}

// ---- PanelWindow ----

PanelWindow::PanelWindow(int width, int height)
{
    const std::u16string cls = AfxRegisterWndClass(0, vn::wnd::LoadCursor(nullptr, vn::wnd::IDC_ARROW));
    CreateEx(0, cls, u"", vn::wnd::WS_POPUP | vn::wnd::WS_VISIBLE | vn::wnd::WS_CLIPCHILDREN, 0, 0, width, height,
             nullptr, 0);
    // The window was created directly, so the panel side is given its rectangle separately. Both
    // start at (0, 0), which makes client and panel coordinates agree.
    CWndOb::SetRect(CRect(0, 0, width, height));
    CVisualOb::Open();
}

PanelWindow::~PanelWindow()
{
    // Children go while the window still exists. This has to happen in this destructor: once a
    // base destructor runs, children_ and the NewChildIterator override are gone.
    DeleteOwnedChildren();
    CWndOb::Close();
    OrphanChildren();
}

std::unique_ptr<VisualIterator> PanelWindow::NewChildIterator()
{
    return std::make_unique<it_visual_ob_list>(children_);
}

void PanelWindow::EraseTile(CDC& dc, const CRect& area)
{
    Fill(dc, area, kBackground);
}

void PanelWindow::PaintAll()
{
    vn::wnd::RedrawWindow(m_hWnd, nullptr, nullptr, kRedraw);
    PaintPending();
}

void PanelWindow::PaintPending()
{
    vn::wnd::RunUntilIdle();
}

// Row by row, so pixel (x, y) sits at y * width + x: in a window 100 wide, (3, 2) is entry 203.
// The top byte is masked off so that comparisons see colour only. Empty when the window has no
// surface.
std::vector<std::uint32_t> PanelWindow::Pixels() const
{
    std::vector<std::uint32_t> out;
    const vn::gdi::Surface* s = vn::wnd::RootSurface(m_hWnd);
    if (!s) return out;
    out.reserve(static_cast<std::size_t>(s->Width()) * static_cast<std::size_t>(s->Height()));
    for (int y = 0; y < s->Height(); ++y)
        for (int x = 0; x < s->Width(); ++x) out.push_back(s->Pixel(x, y) & 0x00FFFFFF);
    return out;
}

std::uint32_t PanelWindow::PixelAt(int x, int y) const
{
    const vn::gdi::Surface* s = vn::wnd::RootSurface(m_hWnd);
    // Outside the surface the answer is 0, the same as a black pixel.
    if (!s || x < 0 || y < 0 || x >= s->Width() || y >= s->Height()) return 0;
    return s->Pixel(x, y) & 0x00FFFFFF;
}

void PanelWindow::OnPaint()
{
    // Constructing the paint DC validates the dirty area. Without it the window would stay invalid
    // and keep asking to be painted.
    CPaintDC dc(this);
    PaintTiled(dc);
}

void PanelWindow::OnLButtonDown(UINT flags, CPoint point)
{
    bool found = false;
    CVisualOb* hit = HitTest(point.x, point.y, found);
    if (!hit) return;
    // The hit object expects its own coordinates, so the client point is converted first. A press
    // that hits nothing is dropped.
    MapPointTo(hit, point);
    hit->OnLButtonDown(flags, point.x, point.y);
}

void PanelWindow::OnLButtonUp(UINT flags, CPoint point)
{
    RouteLButtonUp(flags, point);
}

void PanelWindow::OnMouseMove(UINT flags, CPoint point)
{
    RouteMouseMove(flags, point);
}

void PanelWindow::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    RouteKeyDown(static_cast<int>(key), static_cast<int>(repeat), static_cast<int>(flags));
}

void PanelWindow::OnKeyUp(UINT key, UINT repeat, UINT flags)
{
    // The base call has to be qualified: a plain OnKeyUp would find this handler again, convert
    // the ints back and recurse without end.
    if (FocusVisual)
        FocusVisual->OnKeyUp(static_cast<int>(key), static_cast<int>(repeat), static_cast<int>(flags));
    else
        CVisualOb::OnKeyUp(static_cast<int>(key), static_cast<int>(repeat), static_cast<int>(flags));
}

void PanelWindow::OnChar(UINT ch, UINT repeat, UINT flags)
{
    // Unlike a key release, a character with no focused object is dropped.
    if (FocusVisual) FocusVisual->OnChar(static_cast<int>(ch), static_cast<int>(repeat), static_cast<int>(flags));
}

void PanelWindow::OnContextMenu(CWnd*, CPoint screen)
{
    CPoint client = screen;
    ScreenToClient(&client);
    // OnCommand later takes the menu position from DragOrigin. While an object holds the capture,
    // the origin of its drag is kept instead.
    if (!CaptureVisual) DragOrigin = client;
    RouteContextMenu(screen, client);
}

bool PanelWindow::OnCommand(vn::wnd::WPARAM wParam, vn::wnd::LPARAM lParam)
{
    const int id = vn::wnd::LOWORD(wParam);
    // Both ends of the range belong to the panel menus; ids outside it take the default path.
    if (id < 34909 || id > ContextMenuBuilder::kLastAutoCommand) return CWnd::OnCommand(wParam, lParam);
    CPoint point = DragOrigin;
    if (MenuTargetVisual) MapPointTo(MenuTargetVisual, point);
    ContextMenuBuilder& builder = GetContextMenuBuilder();
    if (id >= ContextMenuBuilder::kFirstAutoCommand) {
        // Automatic commands are passed on counted from zero: kFirstAutoCommand + 3 dispatches 3.
        // Lower ids go to the object the builder has for them, else to the menu's target.
        builder.DispatchAutoCommand(id - ContextMenuBuilder::kFirstAutoCommand, point.x, point.y);
    } else {
        CVisualOb* receiver = builder.FindTarget(id);
        if (!receiver) receiver = MenuTargetVisual;
        if (receiver) receiver->OnContextMenuCommand(id, point.x, point.y);
    }
    // The target serves one command only. The command counts as handled even when no receiver was
    // found.
    MenuTargetVisual = nullptr;
    return true;
}

bool PanelWindow::OnNotify(vn::wnd::WPARAM wParam, vn::wnd::LPARAM lParam, vn::wnd::LRESULT* result)
{
    auto* header = reinterpret_cast<vn::wnd::NMHDR*>(lParam);
    // NMHDR is the first member of the tooltip structure, so the same lParam can be read as either
    // once the code is known. Without a text from the panel, the default handling still runs.
    if (header && header->code == vn::wnd::TTN_NEEDTEXTW &&
        OnToolTipNeedText(reinterpret_cast<vn::wnd::NMTTDISPINFO*>(lParam)))
        return true;
    return CWnd::OnNotify(wParam, lParam, result);
}

std::intptr_t PanelWindow::OnToolHitTest(CPoint point, vn::wnd::TOOLINFO* info) const
{
    return const_cast<PanelWindow*>(this)->ToolHitTest(point, info);
}

// ---- Box ----

Box::Box(vn::gdi::COLORREF colour, CUG* owner) : CPaintObject(owner), colour_(colour) {}

Box::~Box()
{
    DeleteOwnedChildren();
    OrphanChildren();
}

std::unique_ptr<VisualIterator> Box::NewChildIterator()
{
    return std::make_unique<it_visual_ob_list>(children_);
}

// Right and bottom lie one past the last pixel, hence the - 1, and GDI's LineTo leaves out its end
// point. In a 10 by 6 box the diagonal heads for (9, 5), then one path runs up the left edge from
// (0, 5) and along the top towards (9, 0). The diagonal and the text make a shifted origin
// visible, which a flat fill would hide.
void Box::Draw(CDC& dc)
{
    const CRect c = GetClientRect();
    Fill(dc, c, colour_);
    CPen pen(vn::gdi::PS_SOLID, 1, Darker(colour_));
    CPen* old_pen = dc.SelectObject(&pen);
    dc.MoveTo(0, 0);
    dc.LineTo(c.right - 1, c.bottom - 1);
    dc.MoveTo(0, c.bottom - 1);
    dc.LineTo(0, 0);
    dc.LineTo(c.right - 1, 0);
    // The old pen goes back before the local one is destroyed, since a pen must not be deleted
    // while selected.
    dc.SelectObject(old_pen);
    const int old_mode = dc.SetBkMode(vn::gdi::TRANSPARENT);
    dc.SetTextColor(Darker(colour_));
    // Inside its own rectangle, as every panel object draws.
    CRect text(2, 1, c.right, c.bottom);
    dc.DrawText(std::u16string_view(u"Ab"), &text, vn::gdi::DT_LEFT | vn::gdi::DT_TOP | vn::gdi::DT_SINGLELINE);
    dc.SetBkMode(old_mode);
}

void Box::LButtonDown(unsigned flags, int x, int y)
{
    // Logged before the base call, so records that the base handling causes, such as a focus
    // change, come after their trigger.
    input.push_back({InputRecord::Down, CPoint(x, y)});
    CPaintObject::LButtonDown(flags, x, y);
}

void Box::LButtonUp(unsigned flags, int x, int y)
{
    input.push_back({InputRecord::Up, CPoint(x, y)});
    CPaintObject::LButtonUp(flags, x, y);
}

void Box::MouseMove(unsigned flags, int x, int y)
{
    input.push_back({InputRecord::Move, CPoint(x, y)});
    CPaintObject::MouseMove(flags, x, y);
}

void Box::LButtonDblClk(unsigned, int x, int y)
{
    // The base class is not called here, so a double click is recorded and has no further effect.
    input.push_back({InputRecord::DoubleClick, CPoint(x, y)});
}

void Box::KeyDown(int key, int repeat, int flags)
{
    input.push_back({InputRecord::KeyDown, CPoint(), key});
    CPaintObject::KeyDown(key, repeat, flags);
}

void Box::KeyUp(int key, int repeat, int flags)
{
    input.push_back({InputRecord::KeyUp, CPoint(), key});
    CPaintObject::KeyUp(key, repeat, flags);
}

void Box::Char(int character, int repeat, int flags)
{
    input.push_back({InputRecord::Char, CPoint(), character});
    CPaintObject::Char(character, repeat, flags);
}

void Box::OnContextMenuCommand(int id, int x, int y)
{
    input.push_back({InputRecord::Command, CPoint(x, y), id});
    CPaintObject::OnContextMenuCommand(id, x, y);
}

void Box::SetFocus()
{
    // Tested before the base call, which may change FocusVisual. Focusing an already focused box
    // adds no record.
    if (FocusVisual != this) input.push_back({InputRecord::Focus, CPoint()});
    CPaintObject::SetFocus();
}

void Box::OnKillFocus()
{
    input.push_back({InputRecord::KillFocus, CPoint()});
    CPaintObject::OnKillFocus();
}

CSize Box::Measure(int available_width, int available_height)
{
    // The base result is discarded; the size stored and returned is the box's own. Only cx is
    // tested, so a natural size of (0, 20) counts as set, while the initial -1 selects the current
    // rectangle.
    CVisualOb::Measure(available_width, available_height);
    const CSize size = natural_.cx >= 0 ? natural_ : GetRect().Size();
    StoreMeasuredSize(size);
    return size;
}

// ---- WindowBox ----

WindowBox::WindowBox(vn::gdi::COLORREF colour) : colour_(colour) {}

WindowBox::~WindowBox()
{
    DeleteOwnedChildren();
    CWndOb::Close();
    OrphanChildren();
}

std::unique_ptr<VisualIterator> WindowBox::NewChildIterator()
{
    return std::make_unique<it_visual_ob_list>(children_);
}

void WindowBox::Open()
{
    if (!m_hWnd) {
        CWndOb* ancestor = FindWindowAncestor();
        CWnd* parent = ancestor ? ancestor->GetWnd() : nullptr;
        // Without an ancestor window the box stays unopened, and a later Open can try again. An
        // existing window is reused.
        if (!parent || !parent->m_hWnd) return;
        const std::u16string cls = AfxRegisterWndClass(0);
        if (!Create(cls, u"", vn::wnd::WS_CHILD | vn::wnd::WS_VISIBLE | vn::wnd::WS_CLIPCHILDREN, GetRectInWindow(),
                    parent, 0))
            return;
    }
    CVisualOb::Open();
}

void WindowBox::EraseTile(CDC& dc, const CRect& area)
{
    Fill(dc, area, colour_);
}

void WindowBox::OnPaint()
{
    CPaintDC dc(this);
    PaintTiled(dc);
}

// ---- the property ----

std::vector<vn::wnd::HWND> DescendantWindows(vn::wnd::HWND window)
{
    std::vector<vn::wnd::HWND> out;
    for (vn::wnd::HWND child = vn::wnd::GetWindow(window, vn::wnd::GW_CHILD); child;
         child = vn::wnd::GetWindow(child, vn::wnd::GW_HWNDNEXT)) {
        // A window comes before its own descendants: A holding A1, followed by a sibling B, gives
        // A, A1, B.
        out.push_back(child);
        for (vn::wnd::HWND below : DescendantWindows(child)) out.push_back(below);
    }
    return out;
}

namespace {

// Reports the first difference only, and an empty string when there is none. The index is turned
// back into a position: with width 100, entry 203 is (3, 2).
std::string Compare(const std::vector<std::uint32_t>& reference, const std::vector<std::uint32_t>& actual, int width,
                    const std::string& when)
{
    if (reference.size() != actual.size()) return when + ": the window changed size";
    for (std::size_t i = 0; i < reference.size(); ++i) {
        if (reference[i] == actual[i]) continue;
        const int x = static_cast<int>(i % static_cast<std::size_t>(width));
        const int y = static_cast<int>(i / static_cast<std::size_t>(width));
        char text[160];
        std::snprintf(text, sizeof text, ": pixel (%d, %d) is %06X, a full paint gives %06X", x, y, actual[i],
                      reference[i]);
        return when + text;
    }
    return {};
}

}  // namespace

std::string PaintsAlikeThroughDirtyRects(PanelWindow& window, std::uint32_t seed, int rounds)
{
    window.PaintAll();
    const std::vector<std::uint32_t> reference = window.Pixels();
    const CRect client = window.CWndOb::GetClientRect();
    const int w = client.Width();
    const int h = client.Height();
    if (w <= 0 || h <= 0) return "the window has no size";
    std::mt19937 rng(seed);
    // Reaches 8 pixels beyond each edge, so clipping is exercised too: a limit of 100 gives -8 to
    // 108.
    auto coordinate = [&](int limit) { return std::uniform_int_distribution<int>(-8, limit + 8)(rng); };

    // Repainting what is already right changes nothing.
    for (int round = 0; round < rounds; ++round) {
        const int count = std::uniform_int_distribution<int>(1, 4)(rng);
        for (int i = 0; i < count; ++i) {
            CRect r(coordinate(w), coordinate(h), coordinate(w), coordinate(h));
            // Random corners can come out reversed; left 70 and right 20 become 20 and 70.
            r.NormalizeRect();
            vn::wnd::RedrawWindow(window.Root(), &r, nullptr, kRedraw);
        }
        window.PaintPending();
        std::string diff = Compare(reference, window.Pixels(), w, "round " + std::to_string(round));
        if (!diff.empty()) return diff;
    }

    // From scrambled pixels, through rectangles that together cover the window.
    std::vector<vn::wnd::HWND> windows = DescendantWindows(window.Root());
    windows.insert(windows.begin(), window.Root());
    for (vn::wnd::HWND hwnd : windows) {
        CWnd* wnd = CWnd::FromHandle(hwnd);
        // Drawing through a client DC changes pixels without invalidating them, so the magenta
        // stays until a cell repaints it.
        CClientDC dc(wnd);
        CRect r;
        vn::wnd::GetClientRect(hwnd, &r);
        dc.FillSolidRect(&r, kScramble);
    }
    // The sets sort the cuts and drop repeats: width 100 with cuts 30, 30, 55 and 80 gives columns
    // 0-30, 30-55, 55-80 and 80-100. Neighbouring cells share an edge value, so they neither
    // overlap nor leave gaps.
    std::set<int> xs{0, w};
    std::set<int> ys{0, h};
    for (int i = 0; i < 4; ++i) {
        xs.insert(std::uniform_int_distribution<int>(1, w - 1)(rng));
        ys.insert(std::uniform_int_distribution<int>(1, h - 1)(rng));
    }
    std::vector<CRect> cells;
    for (auto x = xs.begin(); std::next(x) != xs.end(); ++x)
        for (auto y = ys.begin(); std::next(y) != ys.end(); ++y)
            cells.emplace_back(*x, *y, *std::next(x), *std::next(y));
    std::shuffle(cells.begin(), cells.end(), rng);
    for (const CRect& cell : cells) {
        vn::wnd::RedrawWindow(window.Root(), &cell, nullptr, kRedraw);
        // Painted after each cell; otherwise the requests would merge into one region covering the
        // whole window.
        window.PaintPending();
    }
    return Compare(reference, window.Pixels(), w, "after painting cell by cell");
}

}  // namespace vn::testkit
