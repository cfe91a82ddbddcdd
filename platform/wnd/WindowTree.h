#pragma once
// Inside the window layer: the window objects behind the handles, the
// process-wide state of the window system, and the geometry of the tree.
// Not for use outside platform/wnd. GUI thread only; no lock.
//
// A handle is (generation << 32) | (slot + 1). A window that is destroyed
// while one of its procedure calls is still running keeps its memory until
// the last call returns; its handle is dead at once, so every later lookup
// fails and nothing reaches the object.

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/Region.h"
#include "platform/gdi/Surface.h"
#include "platform/wnd/Messages.h"
#include "platform/wnd/Styles.h"
#include "platform/wnd/WndTypes.h"

namespace vn::wnd {
class RootListener;
}

namespace vn::wnd::detail {

struct ClassInfo {
    std::u16string name;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int wndExtra = 0;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    HICON icon = nullptr;
    bool system = false;  // a built-in class: never unregistered
};

struct ScrollBarData {
    int min = 0;
    int max = 100;
    int page = 0;
    int pos = 0;
    int track = 0;
    bool disabled = false;
};

// State of a built-in control, owned by its window.
struct ControlData {
    virtual ~ControlData() = default;
};

// A context handed out over a root's surface and what it may touch.
struct OpenContext {
    HDC hdc = nullptr;
    vn::gdi::Region area;  // surface coordinates
};

// What a window without a parent has: its own pixels.
struct RootData {
    vn::gdi::Surface surface;
    std::vector<OpenContext> contexts;
    vn::gdi::Region dirty;      // surface coordinates, painted since the presenter last took it
    HWND lastFocus = nullptr;   // focus to give back when the root gets the focus again
    bool grabsPointer = false;  // popup lists and menus: the presenter grabs the pointer
};

class WindowObject {
public:
    HWND handle = nullptr;
    std::shared_ptr<ClassInfo> cls;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    UINT_PTR id = 0;
    WindowObject* parent = nullptr;       // child windows only
    HWND owner = nullptr;                 // windows without a parent: the owner
    std::vector<WindowObject*> children;  // topmost first
    RECT rect{};                          // in the parent's client coordinates; roots: screen
    std::u16string text;
    HFONT font = nullptr;
    LONG_PTR userData = 0;
    LONG_PTR dialogResult = 0;    // DWLP_MSGRESULT
    std::vector<LONG_PTR> extra;  // class extra bytes, as words
    vn::gdi::Region invalid;      // client coordinates
    bool erasePending = false;
    bool frameDirty = false;
    bool trackLeave = false;
    std::array<ScrollBarData, 2> bars;  // SB_HORZ, SB_VERT
    std::unique_ptr<ControlData> control;
    void* object = nullptr;  // the class-library object attached, not owned
    std::unique_ptr<RootData> root;
    int depth = 0;            // procedure calls in progress
    bool destroying = false;  // DestroyWindow has started
    bool destroyed = false;   // the handle is dead

    bool IsRoot() const noexcept { return parent == nullptr; }
    bool Visible() const noexcept { return (style & WS_VISIBLE) != 0; }
    bool Enabled() const noexcept { return (style & WS_DISABLED) == 0; }
};

struct PreTranslate {
    std::function<bool(MSG&)> hook;  // true: the message was handled
};

struct WindowSystem {
    struct Slot {
        std::uint32_t generation = 1;
        std::unique_ptr<WindowObject> window;
    };
    std::vector<Slot> slots;
    std::vector<std::uint32_t> freeSlots;
    std::vector<std::shared_ptr<ClassInfo>> classes;
    std::deque<MSG> posted;
    HWND focus = nullptr;
    HWND capture = nullptr;
    HWND hover = nullptr;          // the window the pointer is over
    std::array<BYTE, 256> keys{};  // bit 7 down, bit 0 toggled
    POINT cursor{};                // screen coordinates
    HCURSOR cursorShape = nullptr;
    std::vector<RootListener*> listeners;
    std::function<bool(MSG&)> preTranslate;
    std::function<std::uint64_t()> clock;  // test override; empty: the monotonic clock
    std::vector<MSG> current;              // messages being handled, innermost last
    UINT_PTR nextTimerId = 0x7FFF0000u;
    int modalDepth = 0;
    // The last press, for double clicks.
    HWND lastPressWindow = nullptr;
    UINT lastPressMessage = 0;
    std::uint64_t lastPressTime = 0;
    POINT lastPressPoint{};
};

WindowSystem& System();

WindowObject* Find(HWND hwnd) noexcept;     // null for dead or foreign handles
WindowObject* FindAny(HWND hwnd) noexcept;  // also windows being destroyed (not yet dead)
HWND AddWindow(std::unique_ptr<WindowObject> window);
// Frees the object when no call of it runs any more.
void ReleaseIfDone(WindowObject* w) noexcept;
std::vector<WindowObject*> LiveWindows();

std::uint64_t Now() noexcept;

// Keeps a window's memory alive for the length of a procedure call.
class CallGuard {
public:
    explicit CallGuard(WindowObject* w) noexcept : w_(w) { ++w_->depth; }
    ~CallGuard()
    {
        --w_->depth;
        ReleaseIfDone(w_);
    }
    CallGuard(const CallGuard&) = delete;
    CallGuard& operator=(const CallGuard&) = delete;

private:
    WindowObject* w_;
};

// Geometry. "Surface" coordinates are those of the root's pixels.
WindowObject* RootOf(WindowObject* w) noexcept;
// Non-client widths of each side (border, edge, scroll bars).
RECT NonClientInsets(const WindowObject* w) noexcept;
// The client rectangle in window coordinates (window top-left at 0, 0).
RECT ClientInWindow(const WindowObject* w) noexcept;
// Window and client top-left in surface coordinates.
POINT WindowOriginInSurface(const WindowObject* w) noexcept;
POINT ClientOriginInSurface(const WindowObject* w) noexcept;
// Screen position of the window's top-left.
POINT WindowOriginOnScreen(const WindowObject* w) noexcept;
int ClientWidth(const WindowObject* w) noexcept;
int ClientHeight(const WindowObject* w) noexcept;
// Shown, and so are its ancestors.
bool ReallyVisible(const WindowObject* w) noexcept;
// Enabled, and so are its ancestors.
bool ReallyEnabled(const WindowObject* w) noexcept;
// What the window may paint, in surface coordinates: inside every
// ancestor's client area, outside siblings above it and above its
// ancestors, and (for the client with WS_CLIPCHILDREN) outside its shown
// children.
vn::gdi::Region VisibleRegion(const WindowObject* w, bool clientOnly);

// Tells the listeners about roots.
void NotifyRootCreated(WindowObject* root);
void NotifyRootDestroyed(WindowObject* root);
void NotifyRootChanged(WindowObject* root);

}  // namespace vn::wnd::detail
