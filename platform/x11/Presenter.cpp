/*
 * Shows a root window inside a host's X window, and its popups and dialogs as X windows of their
 * own. Root listener calls add, move and remove the entries of views_. Pump drives the rest: it
 * handles waiting X events, which inject input into the window system, runs idle turns, moves
 * embedded windows, copies changed pixels and sets the cursor. The shown root comes first in
 * views_, and a null display_ means closed, which can happen inside a handler. Presenter is a thin
 * handle, and the shared Impl can outlive it while a pump is running.
 */
#include "platform/x11/Presenter.h"

#include <poll.h>
#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "platform/gdi/KeepLoaded.h"
#include "platform/gdi/Region.h"
#include "platform/text/Utf.h"
#include "platform/wnd/Cursors.h"
#include "platform/wnd/Input.h"
#include "platform/wnd/Messaging.h"
#include "platform/wnd/Roots.h"
#include "platform/wnd/SystemMetrics.h"
#include "platform/wnd/Windows.h"
#include "platform/x11/DisplayServices.h"
#include "platform/x11/ImageCopier.h"
#include "platform/x11/KeyMap.h"
#include "platform/x11/OpenDisplay.h"
#include "platform/x11/XErrors.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>

namespace vn::x11 {
namespace {

// Xlib keeps its resource and locale tables for good; see KeepLoaded.h.
[[maybe_unused]] const bool kLibrariesKept = vn::gdi::KeepLoaded({"libX11.so.6", "libxcb.so.1", "libXext.so.6"});

using vn::wnd::HWND;
using vn::wnd::MouseButton;
using vn::wnd::MouseEvent;

// StructureNotifyMask brings the ConfigureNotify, MapNotify and DestroyNotify events that Handle
// relies on.
constexpr long kEventMask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask |
                            LeaveWindowMask | KeyPressMask | KeyReleaseMask | FocusChangeMask | StructureNotifyMask;
// Pointer events only: XGrabPointer refuses a mask with key or exposure bits in it.
constexpr unsigned kGrabMask =
    ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask | LeaveWindowMask;
constexpr int kIdleTurns = 8;    // idle turns per pump at most
constexpr int kWheelStep = 120;  // one notch
// X reports the wheel as presses of these buttons.
constexpr unsigned kWheelUp = 4, kWheelDown = 5, kWheelLeft = 6, kWheelRight = 7;
constexpr char16_t kDialogClass[] = u"#32770";

// Main is a child of the host's window, Popup bypasses the window manager and may grab the
// pointer, and Dialog is a managed top-level window of fixed size.
enum class Kind { Main, Popup, Dialog };

struct View {
    // Null once the shown root was destroyed while its X window stays.
    HWND root = nullptr;
    ::Window window = 0;
    Kind kind = Kind::Main;
    // Parts in window coordinates that have to be copied again even if the root drew nothing new;
    // Present empties it.
    vn::gdi::Region exposed;
    vn::gdi::RECT placed{};  // what X was last told (screen; the main view: its size only)
    bool mapped = false;
};

// A native child window that follows a placeholder. The last two fields hold what X was last told,
// so SyncEmbedded sends requests only for changes.
struct Embedded {
    HWND placeholder = nullptr;
    ::Window window = 0;
    // Relative to the shown root, not to the screen.
    vn::gdi::RECT placed{};
    bool shown = false;
};

vn::gdi::RECT ScreenRect(HWND h)
{
    vn::gdi::RECT r{};
    vn::wnd::GetWindowRect(h, &r);
    return r;
}

// X refuses windows of zero width or height, so an empty rectangle becomes one pixel.
unsigned Positive(int v)
{
    return static_cast<unsigned>(std::max(1, v));
}

// The X cursor font has no diagonal double arrows, so corner shapes serve for them. An unknown id
// gets the plain arrow.
unsigned FontCursorFor(unsigned id)
{
    switch (id) {
    case vn::wnd::IDC_IBEAM:
        return XC_xterm;
    case vn::wnd::IDC_WAIT:
        return XC_watch;
    case vn::wnd::IDC_CROSS:
        return XC_crosshair;
    case vn::wnd::IDC_UPARROW:
        return XC_sb_up_arrow;
    case vn::wnd::IDC_SIZENWSE:
        return XC_bottom_right_corner;
    case vn::wnd::IDC_SIZENESW:
        return XC_bottom_left_corner;
    case vn::wnd::IDC_SIZEWE:
        return XC_sb_h_double_arrow;
    case vn::wnd::IDC_SIZENS:
        return XC_sb_v_double_arrow;
    case vn::wnd::IDC_SIZEALL:
        return XC_fleur;
    case vn::wnd::IDC_NO:
        return XC_X_cursor;
    case vn::wnd::IDC_HAND:
        return XC_hand2;
    default:
        return XC_left_ptr;
    }
}

// The open presenters, oldest first: dialogs that belong to no window are
// shown by the oldest.
std::vector<Presenter::Impl*>& OpenPresenters()
{
    static std::vector<Presenter::Impl*> open;
    return open;
}

}  // namespace

// Held by shared_ptr, as Pump takes a second reference to itself through shared_from_this. The
// window system and OpenPresenters keep plain pointers to it, which Close takes back.
class Presenter::Impl final : public vn::wnd::RootListener,
                              public ModalLoopHost,
                              public std::enable_shared_from_this<Presenter::Impl> {
public:
    Impl() : services_(*this) {}
    ~Impl() override { Close(); }

    bool Start(unsigned long parent, HWND root, const PresenterOptions& options, std::string* error);
    void Close();
    bool Closed() const { return display_ == nullptr; }

    void Pump();
    bool PumpOnce() override
    {
        Pump();
        return !Closed();
    }
    void WaitForEvents(int ms) override;
    // Null also when the shown root was destroyed while its view remains.
    HWND HostRoot() const override { return views_.empty() ? nullptr : views_.front()->root; }

    unsigned long Window() const { return views_.empty() ? 0 : views_.front()->window; }
    unsigned long WindowOf(HWND root) const
    {
        const View* v = Find(root);
        return v ? v->window : 0;
    }
    bool Shared() const { return copier_ && copier_->UsesSharedMemory(); }
    DisplayServices& Services() { return services_; }
    unsigned long Embed(HWND placeholder);

    void OnRootCreated(HWND root) override;
    void OnRootChanged(HWND root) override;
    void OnRootDestroyed(HWND root) override;

private:
    View* Find(HWND root) const;
    View* FindWindow(::Window w) const;
    bool Ours(HWND root) const;
    void Handle(XEvent& e);
    void Pointer(View& v, MouseEvent::Kind kind, int x, int y, int xRoot, int yRoot, unsigned state,
                 MouseButton button = MouseButton::Left, int wheel = 0);
    void Key(View& v, XKeyEvent& e, bool down);
    bool Present();
    void SyncEmbedded();
    void UpdateCursor();
    void UpdateGrab();
    void Place(View& v);
    void SetTitle(View& v);
    void ReportMainPosition();
    ::Window TopLevelOfParent() const;

    Display* display_ = nullptr;
    int screen_ = 0;
    ::Window parent_ = 0;
    GC gc_ = nullptr;
    Atom wmProtocols_ = 0, wmDelete_ = 0, netWmName_ = 0, utf8_ = 0, windowType_ = 0, dialogType_ = 0;
    std::unique_ptr<ImageCopier> copier_;
    std::vector<std::unique_ptr<View>> views_;  // the shown root first
    std::vector<Embedded> embedded_;
    // Filled on first use by system cursor id and freed in Close.
    std::map<unsigned, Cursor> cursors_;
    ::Window pointerWindow_ = 0;
    ::Window cursorWindow_ = 0;
    unsigned cursorShown_ = 0;
    ::Window grab_ = 0;
    std::map<unsigned, bool> held_;  // keys down, by key code
    DisplayServices services_;
};

bool Presenter::Impl::Start(unsigned long parent, HWND root, const PresenterOptions& options, std::string* error)
{
    // Usable at each stage of the setup: Close skips what was not made yet and does nothing if the
    // display never opened.
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        Close();
        return false;
    };
    // The parentheses keep Xlib's RootWindow macro from replacing the window system's function of
    // that name.
    if (!root || (vn::wnd::RootWindow)(root) != root)
        return fail("the window to show is not a window without a parent");
    display_ = OpenDisplay(options.display);
    if (!display_) {
        return fail("cannot open the X display " +
                    (options.display.empty() ? std::string("named by DISPLAY") : options.display));
    }
    AdoptDisplay(display_);
    screen_ = DefaultScreen(display_);
    parent_ = parent;
    const vn::gdi::RECT r = ScreenRect(root);
    auto view = std::make_unique<View>();
    view->root = root;
    view->kind = Kind::Main;
    view->placed = r;
    {
        // The id comes from the host, and a wrong one raises an X error, which would end the
        // process under Xlib's default handler. The block ends this trap before the next one
        // starts.
        ErrorTrap trap(display_);
        XWindowAttributes parentAttributes;
        if (!XGetWindowAttributes(display_, parent_, &parentAttributes) || trap.Finish() != 0)
            return fail("the host's window is not a window of the display");
    }
    XSetWindowAttributes a{};
    a.event_mask = kEventMask;
    a.background_pixmap = None;  // no flash of a background before our pixels
    // Keeps the old pixels at the top left when the window is resized, instead of dropping them.
    a.bit_gravity = NorthWestGravity;
    ErrorTrap trap(display_);
    view->window =
        XCreateWindow(display_, parent_, 0, 0, Positive(r.right - r.left), Positive(r.bottom - r.top), 0,
                      CopyFromParent, InputOutput, CopyFromParent, CWEventMask | CWBackPixmap | CWBitGravity, &a);
    // XCreateWindow hands out an id before the display has seen the request, so the trap has to be
    // asked whether it worked.
    if (trap.Finish() != 0 || !view->window) return fail("cannot make a window inside the host's window");
    XMapWindow(display_, view->window);
    view->mapped = true;
    // The whole window counts as exposed, so the first Present copies everything.
    view->exposed = vn::gdi::Region(vn::gdi::RECT{0, 0, r.right - r.left, r.bottom - r.top});
    gc_ = XCreateGC(display_, view->window, 0, nullptr);
    wmProtocols_ = XInternAtom(display_, "WM_PROTOCOLS", False);
    wmDelete_ = XInternAtom(display_, "WM_DELETE_WINDOW", False);
    netWmName_ = XInternAtom(display_, "_NET_WM_NAME", False);
    utf8_ = XInternAtom(display_, "UTF8_STRING", False);
    windowType_ = XInternAtom(display_, "_NET_WM_WINDOW_TYPE", False);
    dialogType_ = XInternAtom(display_, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    copier_ = std::make_unique<ImageCopier>(display_, screen_, options.sharedMemory);
    // Has to be the first entry: HostRoot, Window and OnRootDestroyed take the front for the shown
    // root.
    views_.push_back(std::move(view));
    vn::wnd::SetScreenSize(DisplayWidth(display_, screen_), DisplayHeight(display_, screen_));
    ReportMainPosition();
    // Others get a pointer to this object only from here on, after the last step that can fail.
    vn::wnd::AddRootListener(this);
    vn::wnd::RegisterModalServices(root, &services_);
    OpenPresenters().push_back(this);
    XFlush(display_);
    return true;
}

void Presenter::Impl::Close()
{
    // Makes a second call harmless; the failing Start, the Presenter's destructor and our own
    // destructor can all come here.
    if (!display_) return;
    auto& open = OpenPresenters();
    // If this was the oldest presenter, the next one now shows the dialogs that belong to no
    // window.
    open.erase(std::remove(open.begin(), open.end(), this), open.end());
    vn::wnd::RemoveRootListener(this);
    if (!views_.empty() && views_.front()->root) vn::wnd::UnregisterModalServices(views_.front()->root);
    {
        // The host may have destroyed its window (and ours with it) already.
        ErrorTrap trap(display_);
        if (grab_) XUngrabPointer(display_, CurrentTime);
        for (Embedded& e : embedded_) XDestroyWindow(display_, e.window);
        // Popups and dialogs first, the shown root's window last.
        for (auto it = views_.rbegin(); it != views_.rend(); ++it)
            if ((*it)->window) XDestroyWindow(display_, (*it)->window);
        for (auto& [id, cursor] : cursors_) XFreeCursor(display_, cursor);
        if (gc_) XFreeGC(display_, gc_);
        // Has to go while the display is open, because its destructor detaches the shared segment
        // through it.
        copier_.reset();
        trap.Finish();
    }
    embedded_.clear();
    views_.clear();
    cursors_.clear();
    gc_ = nullptr;
    grab_ = 0;
    ReleaseDisplay(display_);
    XCloseDisplay(display_);
    // Closed() is true from here on, and code further up the stack checks it before touching the
    // display again.
    display_ = nullptr;
}

View* Presenter::Impl::Find(HWND root) const
{
    // The test of root keeps a null argument from matching the main view after its root was
    // cleared.
    for (const auto& v : views_)
        if (v->root == root && root) return v.get();
    return nullptr;
}

View* Presenter::Impl::FindWindow(::Window w) const
{
    for (const auto& v : views_)
        if (v->window == w) return v.get();
    return nullptr;
}

// Each open presenter hears of new roots, and this decides which one shows them: the one whose
// shown root is at the end of the owner chain. The shown root itself is refused, as Start already
// made its view.
bool Presenter::Impl::Ours(HWND root) const
{
    const HWND main = HostRoot();
    if (!main || root == main) return false;
    const HWND top = vn::wnd::RootOwnerRoot(root);
    if (top == main) return true;
    // A dialog of no window: the oldest presenter shows it.
    return top == root && vn::wnd::GetClassName(root) == kDialogClass && !OpenPresenters().empty() &&
           OpenPresenters().front() == this;
}

::Window Presenter::Impl::TopLevelOfParent() const
{
    ::Window w = parent_;
    // Climbs from the host's window until the parent is the screen's root window. A failed query,
    // or more than 64 levels, falls back to the host's window itself.
    for (int guard = 0; guard < 64; ++guard) {
        ::Window rootWindow = 0, up = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display_, w, &rootWindow, &up, &children, &count)) return parent_;
        if (children) XFree(children);
        if (up == rootWindow || up == 0) return w;
        w = up;
    }
    return parent_;
}

void Presenter::Impl::SetTitle(View& v)
{
    const std::string title = vn::text::Utf16ToUtf8(vn::wnd::GetWindowText(v.root));
    XChangeProperty(display_, v.window, netWmName_, utf8_, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
    std::string ascii;
    for (char c : title) ascii.push_back((c & 0x80) ? '?' : c);
    XStoreName(display_, v.window, ascii.c_str());
}

void Presenter::Impl::OnRootCreated(HWND root)
{
    // Makes the X window but leaves it unmapped; OnRootChanged maps it once the root is visible.
    if (Closed() || !Ours(root)) return;
    auto v = std::make_unique<View>();
    v->root = root;
    const auto ex = static_cast<vn::wnd::DWORD>(vn::wnd::GetWindowLongPtr(root, vn::wnd::GWL_EXSTYLE));
    // Menus, lists and tips are recognised by their extended style; a root with neither bit is
    // treated as a dialog.
    v->kind = (ex & (vn::wnd::WS_EX_TOOLWINDOW | vn::wnd::WS_EX_TOPMOST)) ? Kind::Popup : Kind::Dialog;
    const vn::gdi::RECT r = ScreenRect(root);
    v->placed = r;
    XSetWindowAttributes a{};
    a.event_mask = kEventMask;
    a.background_pixmap = None;
    a.bit_gravity = NorthWestGravity;
    // Keeps the window manager from framing, moving or focusing a popup.
    a.override_redirect = v->kind == Kind::Popup ? True : False;
    a.save_under = v->kind == Kind::Popup ? True : False;
    v->window = XCreateWindow(display_, RootWindow(display_, screen_), r.left, r.top, Positive(r.right - r.left),
                              Positive(r.bottom - r.top), 0, CopyFromParent, InputOutput, CopyFromParent,
                              CWEventMask | CWBackPixmap | CWBitGravity | CWOverrideRedirect | CWSaveUnder, &a);
    if (!v->window) return;
    if (v->kind == Kind::Dialog) {
        XSetTransientForHint(display_, v->window, TopLevelOfParent());
        // With this the window manager's close button sends a message, which Handle turns into
        // WM_CLOSE, instead of cutting the connection.
        XSetWMProtocols(display_, v->window, &wmDelete_, 1);
        XChangeProperty(display_, v->window, windowType_, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&dialogType_), 1);
        if (XSizeHints* hints = XAllocSizeHints()) {
            // Equal least and greatest sizes keep the user from resizing the dialog.
            hints->flags = PPosition | PSize | PMinSize | PMaxSize;
            hints->x = r.left;
            hints->y = r.top;
            hints->width = hints->min_width = hints->max_width = static_cast<int>(Positive(r.right - r.left));
            hints->height = hints->min_height = hints->max_height = static_cast<int>(Positive(r.bottom - r.top));
            XSetWMNormalHints(display_, v->window, hints);
            XFree(hints);
        }
    }
    views_.push_back(std::move(v));
}

void Presenter::Impl::Place(View& v)
{
    const vn::gdi::RECT r = ScreenRect(v.root);
    // Size and position are compared apart, because a move alone needs no new pixels and the main
    // view ignores it.
    const bool sized = (r.right - r.left) != (v.placed.right - v.placed.left) ||
                       (r.bottom - r.top) != (v.placed.bottom - v.placed.top);
    const bool moved = r.left != v.placed.left || r.top != v.placed.top;
    // The host decides where the main window lies, so only its size is passed on.
    if (v.kind == Kind::Main) {
        if (sized) XResizeWindow(display_, v.window, Positive(r.right - r.left), Positive(r.bottom - r.top));
    } else if (sized || moved) {
        // The limits are changed before the resize; otherwise the window manager could hold the
        // dialog to its old fixed size.
        if (v.kind == Kind::Dialog && sized) {
            if (XSizeHints* hints = XAllocSizeHints()) {
                hints->flags = PMinSize | PMaxSize;
                hints->min_width = hints->max_width = static_cast<int>(Positive(r.right - r.left));
                hints->min_height = hints->max_height = static_cast<int>(Positive(r.bottom - r.top));
                XSetWMNormalHints(display_, v.window, hints);
                XFree(hints);
            }
        }
        XMoveResizeWindow(display_, v.window, r.left, r.top, Positive(r.right - r.left), Positive(r.bottom - r.top));
    }
    if (sized) v.exposed = vn::gdi::Region(vn::gdi::RECT{0, 0, r.right - r.left, r.bottom - r.top});
    v.placed = r;
}

void Presenter::Impl::OnRootChanged(HWND root)
{
    if (Closed()) return;
    View* v = Find(root);
    if (!v || !v->window) return;
    // Runs before the return for the main view, which needs its resize too but stays mapped
    // whatever the root's visibility.
    Place(*v);
    if (v->kind == Kind::Main) return;
    const bool visible = vn::wnd::IsWindowVisible(root);
    if (visible && !v->mapped) {
        // The title is read when the dialog appears; a later change of text reaches X only when it
        // is hidden and shown again.
        if (v->kind == Kind::Dialog) SetTitle(*v);
        XMapRaised(display_, v->window);
        v->mapped = true;
        const vn::gdi::RECT r = ScreenRect(root);
        // Present threw away what was drawn while the window was hidden, so all of it has to be
        // copied now.
        v->exposed = vn::gdi::Region(vn::gdi::RECT{0, 0, r.right - r.left, r.bottom - r.top});
    } else if (!visible && v->mapped) {
        XUnmapWindow(display_, v->window);
        v->mapped = false;
    }
    UpdateGrab();
}

void Presenter::Impl::OnRootDestroyed(HWND root)
{
    if (Closed()) return;
    // Roots that another presenter shows are not found and are left alone.
    auto it = std::find_if(views_.begin(), views_.end(), [&](const auto& v) { return v->root == root; });
    if (it == views_.end()) return;
    if (it == views_.begin()) {
        // The shown root went first: the window stays (the host owns its
        // place) but shows nothing new.
        vn::wnd::UnregisterModalServices(root);
        (*it)->root = nullptr;
        return;
    }
    // Copied out first, since erasing the entry destroys the view.
    const ::Window w = (*it)->window;
    views_.erase(it);
    if (w == grab_) {
        XUngrabPointer(display_, CurrentTime);
        grab_ = 0;
    }
    // Forgotten so that UpdateCursor does not set a cursor on a window that is gone.
    if (w == pointerWindow_) pointerWindow_ = 0;
    if (w == cursorWindow_) cursorWindow_ = 0;
    if (w) XDestroyWindow(display_, w);
    // A menu below the one that closed may have to take the pointer back.
    UpdateGrab();
}

void Presenter::Impl::UpdateGrab()
{
    ::Window want = 0;
    // The last match wins, and new views go to the end, so the newest popup that asks for the
    // pointer gets it: a submenu before its menu.
    for (const auto& v : views_)
        if (v->mapped && v->root && v->kind != Kind::Main && vn::wnd::RootGrabsPointer(v->root)) want = v->window;
    if (want == grab_) return;
    // X refuses the grab while the window is not viewable yet, for example. grab_ is then 0, and
    // the next call tries again.
    if (want) {
        // Events over our other windows still reach them (owner events).
        if (XGrabPointer(display_, want, True, kGrabMask, GrabModeAsync, GrabModeAsync, None, None, CurrentTime) ==
            GrabSuccess)
            grab_ = want;
        else
            grab_ = 0;
    } else {
        XUngrabPointer(display_, CurrentTime);
        grab_ = 0;
    }
}

void Presenter::Impl::ReportMainPosition()
{
    // Asks X where the main window's corner lies on the screen, as moving the host's window
    // changes that without a change in our root.
    if (views_.empty() || !views_.front()->root || !views_.front()->window) return;
    int x = 0, y = 0;
    ::Window child = 0;
    if (XTranslateCoordinates(display_, views_.front()->window, RootWindow(display_, screen_), 0, 0, &x, &y, &child))
        vn::wnd::SetRootScreenPosition(views_.front()->root, vn::gdi::POINT{x, y});
}

// Turns an X pointer event into an injected one. The event carries the pointer both on the screen
// and in the window, and the difference is the window's corner: 500,300 on the screen and 20,10 in
// the window give 480,290. Popups are left out, since they stay where their root was placed.
void Presenter::Impl::Pointer(View& v, MouseEvent::Kind kind, int x, int y, int xRoot, int yRoot, unsigned state,
                              MouseButton button, int wheel)
{
    if (!v.root) return;
    // UpdateCursor sets the cursor on the window that last had a pointer event.
    pointerWindow_ = v.window;
    // Where the window is on the screen, as the event shows it: the host's
    // window may have moved since we last looked.
    if (v.kind != Kind::Popup) vn::wnd::SetRootScreenPosition(v.root, vn::gdi::POINT{xRoot - x, yRoot - y});
    // Set before the injection, so that handlers asking for Shift, Ctrl or Alt see the state at
    // the time of the event.
    vn::wnd::SetModifierState(state & ShiftMask, state & ControlMask, state & Mod1Mask);
    MouseEvent m;
    m.kind = kind;
    m.button = button;
    m.point = vn::gdi::POINT{x, y};
    m.wheelDelta = wheel;
    // Kept last, since a handler may destroy the root and its view, and v must not be used after
    // that.
    vn::wnd::InjectMouse(v.root, m);
}

void Presenter::Impl::Key(View& v, XKeyEvent& e, bool down)
{
    if (!v.root) return;
    // Keys while a menu or list is up belong to the window it serves.
    const HWND target = v.kind == Kind::Popup ? vn::wnd::RootOwnerRoot(v.root) : v.root;
    // The owner can be gone while its popup still gets keys.
    if (!target || !vn::wnd::IsWindow(target)) return;
    bool repeat = false;
    // Dropping the release leaves the key in held_, so the press that follows is reported as a
    // repeat.
    if (!down && XEventsQueued(display_, QueuedAfterReading)) {
        // A held key repeats as a release and a press at the same time.
        XEvent next;
        XPeekEvent(display_, &next);
        if (next.type == KeyPress && next.xkey.keycode == e.keycode && next.xkey.time == e.time &&
            next.xkey.window == e.window)
            return;
    }
    if (down) {
        // A key that is not in the map yet is added as false, so its first press is no repeat.
        repeat = held_[e.keycode];
        held_[e.keycode] = true;
    } else {
        held_.erase(e.keycode);
    }
    vn::wnd::SetModifierState(e.state & ShiftMask, e.state & ControlMask, e.state & Mod1Mask);
    // Index 0 is the KeySym without Shift: on a US layout Shift+1 is still the key '1', and the
    // '!' arrives as text below.
    const VirtualKey vk = VirtualKeyOf(XLookupKeysym(&e, 0));
    std::u16string text;
    // Text goes with presses only; a release carries the virtual key alone.
    if (down) {
        char bytes[32];
        KeySym typed = 0;
        const int n = XLookupString(&e, bytes, sizeof bytes, &typed, nullptr);
        if (n > 0) {
            // Latin-1 bytes; Delete types nothing on the platform.
            for (int i = 0; i < n; ++i)
                if (static_cast<unsigned char>(bytes[i]) != 0x7F)
                    text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i])));
        } else if (const char32_t c = CharacterOf(typed); c >= 0x100) {
            // Below 0x100 nothing is added, because XLookupString gives those characters as bytes.
            if (c < 0x10000)
                text.push_back(static_cast<char16_t>(c));
            else {
                // Characters beyond 16 bits need a surrogate pair: U+1F600 less 0x10000 is 0xF600,
                // which gives 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
                text.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
                text.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
            }
        }
    }
    // A key with neither a name nor text would tell the window system nothing.
    if (vk.code == 0 && text.empty()) return;
    vn::wnd::KeyEvent k;
    k.down = down;
    k.virtualKey = vk.code;
    k.scanCode = static_cast<int>(e.keycode);
    k.extended = vk.extended;
    k.repeat = repeat;
    k.text = text;
    vn::wnd::InjectKey(target, k);
}

void Presenter::Impl::Handle(XEvent& e)
{
    View* v = FindWindow(e.xany.window);
    // A keyboard mapping change concerns no single window and is handled here. Late events for
    // windows already taken out of views_ end here too.
    if (!v) {
        if (e.type == MappingNotify) XRefreshKeyboardMapping(&e.xmapping);
        return;
    }
    switch (e.type) {
    case Expose:
        // Only collected here; Present copies the whole region once after the waiting events are
        // handled.
        v->exposed |=
            vn::gdi::RECT{e.xexpose.x, e.xexpose.y, e.xexpose.x + e.xexpose.width, e.xexpose.y + e.xexpose.height};
        break;
    case ConfigureNotify:
        if (v->kind == Kind::Main) {
            ReportMainPosition();
        } else if (v->kind == Kind::Dialog && v->root) {
            // Where a window manager put the dialog.
            int x = 0, y = 0;
            ::Window child = 0;
            // The position in the event may be relative to the window manager's frame, so the
            // corner on the screen is asked for.
            if (XTranslateCoordinates(display_, v->window, RootWindow(display_, screen_), 0, 0, &x, &y, &child)) {
                vn::wnd::SetRootScreenPosition(v->root, vn::gdi::POINT{x, y});
                // Records the new place as known, or the next Place would take the window
                // manager's move for ours and send it again.
                v->placed = ScreenRect(v->root);
            }
        }
        break;
    case MapNotify:
        // Waits for the mapping because X refuses the focus to a window that is not viewable.
        if (v->kind == Kind::Dialog) XSetInputFocus(display_, v->window, RevertToParent, CurrentTime);
        break;
    // With the id at 0 the main view is skipped by Present, OnRootChanged, ReportMainPosition and
    // Close.
    case DestroyNotify:
        // The host destroyed its window and ours inside it.
        if (v->kind == Kind::Main) v->window = 0;
        break;
    case ButtonPress:
    case ButtonRelease: {
        const XButtonEvent& b = e.xbutton;
        const bool press = e.type == ButtonPress;
        // A click takes the keyboard focus, except on a popup, whose owner keeps it.
        if (press && v->kind != Kind::Popup) XSetInputFocus(display_, v->window, RevertToParent, CurrentTime);
        if (b.button == kWheelUp || b.button == kWheelDown || b.button == kWheelLeft || b.button == kWheelRight) {
            // Each notch is a press and a release; counting both would scroll twice.
            if (!press) break;
            const bool vertical = b.button == kWheelUp || b.button == kWheelDown;
            // Up and right give 120, down and left -120.
            const int delta = (b.button == kWheelUp || b.button == kWheelRight) ? kWheelStep : -kWheelStep;
            Pointer(*v, vertical ? MouseEvent::Wheel : MouseEvent::HorizontalWheel, b.x, b.y, b.x_root, b.y_root,
                    b.state, MouseButton::Left, delta);
            break;
        }
        // Further buttons, such as the side ones, leave the switch before this is read.
        MouseButton button;
        if (b.button == Button1)
            button = MouseButton::Left;
        else if (b.button == Button2)
            button = MouseButton::Middle;
        else if (b.button == Button3)
            button = MouseButton::Right;
        else
            break;
        Pointer(*v, press ? MouseEvent::Press : MouseEvent::Release, b.x, b.y, b.x_root, b.y_root, b.state, button);
        break;
    }
    case MotionNotify: {
        // Only the latest of a run of motions matters.
        while (XEventsQueued(display_, QueuedAfterReading) > 0) {
            XEvent next;
            XPeekEvent(display_, &next);
            if (next.type != MotionNotify || next.xmotion.window != e.xmotion.window) break;
            // Replaces the event by the newer one. Stopping at the first event of another kind or
            // window keeps clicks in order with the moves before them.
            XNextEvent(display_, &e);
        }
        const XMotionEvent& m = e.xmotion;
        Pointer(*v, MouseEvent::Move, m.x, m.y, m.x_root, m.y_root, m.state);
        break;
    }
    // Treated as a move, so hover and cursor are right before the pointer moves on.
    case EnterNotify:
        Pointer(*v, MouseEvent::Move, e.xcrossing.x, e.xcrossing.y, e.xcrossing.x_root, e.xcrossing.y_root,
                e.xcrossing.state);
        break;
    case LeaveNotify:
        // Crossings caused by a grab are not real leaves, nor is going into a child window, such
        // as an embedded one.
        if (e.xcrossing.mode == NotifyNormal && e.xcrossing.detail != NotifyInferior)
            Pointer(*v, MouseEvent::Leave, e.xcrossing.x, e.xcrossing.y, e.xcrossing.x_root, e.xcrossing.y_root,
                    e.xcrossing.state);
        break;
    case KeyPress:
    case KeyRelease:
        Key(*v, e.xkey, e.type == KeyPress);
        break;
    case FocusIn:
    case FocusOut:
        if (v->kind == Kind::Popup || !v->root) break;
        // Grabs move the focus for a moment only.
        if (e.xfocus.mode == NotifyGrab || e.xfocus.mode == NotifyUngrab || e.xfocus.detail == NotifyPointer) break;
        // The host may have moved while we were without the focus.
        if (e.type == FocusIn) ReportMainPosition();
        vn::wnd::InjectFocus(v->root, e.type == FocusIn);
        break;
    case ClientMessage:
        // Posted rather than sent, so the dialog deals with it in a later idle turn and decides
        // itself whether to close.
        if (e.xclient.message_type == wmProtocols_ && static_cast<Atom>(e.xclient.data.l[0]) == wmDelete_ && v->root)
            vn::wnd::PostMessage(v->root, vn::wnd::WM_CLOSE, 0, 0);
        break;
    default:
        break;
    }
}

bool Presenter::Impl::Present()
{
    bool copied = false;
    for (const auto& v : views_) {
        if (!v->root || !v->window) continue;
        // Taken for hidden views as well and then dropped, so changes do not pile up until the
        // window is shown.
        vn::gdi::Region dirty = vn::wnd::TakeRootDirty(v->root);
        if (!v->mapped) {
            v->exposed.Clear();
            continue;
        }
        dirty |= v->exposed;
        v->exposed.Clear();
        const vn::gdi::Surface* surface = vn::wnd::RootSurface(v->root);
        if (!surface || dirty.IsEmpty()) continue;
        // The window can be larger than the surface for a while, and ImageCopier reads the
        // rectangles without checking them.
        dirty &= surface->Bounds();
        copier_->Copy(v->window, gc_, *surface, dirty.Rects());
        copied = true;
    }
    return copied;
}

// Makes a native window over a placeholder inside the shown root and returns its id, or 0 when
// closed or when the placeholder is not a window of that root.
unsigned long Presenter::Impl::Embed(HWND placeholder)
{
    if (Closed() || views_.empty() || !views_.front()->window || !vn::wnd::IsWindow(placeholder)) return 0;
    if ((vn::wnd::RootWindow)(placeholder) != HostRoot()) return 0;
    Embedded e;
    e.placeholder = placeholder;
    const vn::gdi::RECT r = ScreenRect(placeholder), origin = ScreenRect(HostRoot());
    // From the screen to the main window: a placeholder at 150 in a root at 100 lies at 50.
    e.placed = vn::gdi::RECT{r.left - origin.left, r.top - origin.top, r.right - origin.left, r.bottom - origin.top};
    e.window =
        XCreateSimpleWindow(display_, views_.front()->window, e.placed.left, e.placed.top, Positive(r.right - r.left),
                            Positive(r.bottom - r.top), 0, 0, BlackPixel(display_, screen_));
    if (!e.window) return 0;
    e.shown = vn::wnd::IsWindowVisible(placeholder);
    if (e.shown) XMapWindow(display_, e.window);
    embedded_.push_back(e);
    // Sent at once, so the id can be used over another connection without waiting for the next
    // pump.
    XFlush(display_);
    return e.window;
}

// Runs on each pump and compares the placeholders with what X was last told.
void Presenter::Impl::SyncEmbedded()
{
    const HWND main = HostRoot();
    for (auto it = embedded_.begin(); it != embedded_.end();) {
        // A window goes with its placeholder, and all of them go when the shown root is gone.
        if (!main || !vn::wnd::IsWindow(it->placeholder)) {
            XDestroyWindow(display_, it->window);
            it = embedded_.erase(it);
            continue;
        }
        const vn::gdi::RECT r = ScreenRect(it->placeholder), origin = ScreenRect(main);
        const vn::gdi::RECT placed{r.left - origin.left, r.top - origin.top, r.right - origin.left,
                                   r.bottom - origin.top};
        if (placed != it->placed) {
            XMoveResizeWindow(display_, it->window, placed.left, placed.top, Positive(placed.right - placed.left),
                              Positive(placed.bottom - placed.top));
            it->placed = placed;
        }
        const bool shown = vn::wnd::IsWindowVisible(it->placeholder);
        if (shown != it->shown) {
            if (shown)
                XMapWindow(display_, it->window);
            else
                XUnmapWindow(display_, it->window);
            it->shown = shown;
        }
        ++it;
    }
}

void Presenter::Impl::UpdateCursor()
{
    if (!pointerWindow_) return;
    unsigned id = vn::wnd::SystemCursorId(vn::wnd::GetCursor());
    // A cursor that is not a system one is shown as the arrow.
    if (id == 0) id = vn::wnd::IDC_ARROW;
    // Both have to match: a window newly under the pointer needs the cursor set even if its shape
    // is the same.
    if (id == cursorShown_ && pointerWindow_ == cursorWindow_) return;
    // The lookup adds an empty entry for a new id, and the next line fills it once.
    Cursor& c = cursors_[id];
    if (!c) c = XCreateFontCursor(display_, FontCursorFor(id));
    XDefineCursor(display_, pointerWindow_, c);
    cursorShown_ = id;
    cursorWindow_ = pointerWindow_;
}

void Presenter::Impl::Pump()
{
    if (Closed()) return;
    // A handler may destroy the presenter; this turn still ends on a live
    // (closed) object.
    const std::shared_ptr<Impl> keep = shared_from_this();
    // Closed() is asked before each event, since handling the last one may have closed the
    // display.
    while (!Closed() && XPending(display_) > 0) {
        XEvent e;
        XNextEvent(display_, &e);
        Handle(e);
    }
    if (Closed()) return;
    vn::wnd::RunUntilIdle(kIdleTurns);
    if (Closed()) return;
    // Comes after the idle turns, which may have moved placeholders and drawn; Present and the
    // cursor then show the state they left.
    SyncEmbedded();
    const bool copied = Present();
    UpdateCursor();
    // New pixels are on the display when the pump returns (a host may read
    // its window back at once).
    if (copied)
        XSync(display_, False);
    else
        XFlush(display_);
}

void Presenter::Impl::WaitForEvents(int ms)
{
    // Events that Xlib has already read into its queue would not wake poll, so they are looked for
    // first. XPending also sends waiting requests.
    if (Closed() || XPending(display_) > 0) return;
    pollfd p{ConnectionNumber(display_), POLLIN, 0};
    // A negative time would make poll wait without end, so it becomes 0.
    poll(&p, 1, std::max(0, ms));
}

Presenter::Presenter(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

Presenter::~Presenter()
{
    // A pump still running further up the stack keeps the object alive
    // and finds it closed.
    if (impl_) impl_->Close();
}

std::unique_ptr<Presenter> Presenter::Open(unsigned long parent, HWND root, std::string* error,
                                           const PresenterOptions& options)
{
    // Has to be owned by a shared_ptr before the first Pump, which calls shared_from_this.
    auto impl = std::make_shared<Impl>();
    // Start has already closed the display and filled in the error, if one was asked for.
    if (!impl->Start(parent, root, options, error)) return nullptr;
    return std::unique_ptr<Presenter>(new Presenter(std::move(impl)));
}

void Presenter::Pump()
{
    impl_->Pump();
}

void Presenter::WaitForEvents(int ms)
{
    impl_->WaitForEvents(ms);
}
unsigned long Presenter::Window() const noexcept
{
    return impl_->Window();
}
unsigned long Presenter::WindowOf(HWND root) const noexcept
{
    return impl_->WindowOf(root);
}
HWND Presenter::Root() const noexcept
{
    return impl_->HostRoot();
}
bool Presenter::UsesSharedMemory() const noexcept
{
    return impl_->Shared();
}
vn::wnd::ModalServices& Presenter::Services() noexcept
{
    return impl_->Services();
}
unsigned long Presenter::EmbedNativeWindow(HWND placeholder)
{
    return impl_->Embed(placeholder);
}

}  // namespace vn::x11
