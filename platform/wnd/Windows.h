#pragma once
// Windows: classes, creation and destruction, the tree, placement, showing,
// enabling, text and the per-window words, as the platform has them. A
// window with WS_CHILD lives in its parent's client area; any other window
// is a root with its own pixels (see Roots.h). Sibling windows always clip
// each other. GUI thread only.
//
// Messages that creation and destruction send: WM_NCCREATE, WM_CREATE (an
// answer of -1 ends the creation), WM_SIZE, WM_MOVE and WM_SHOWWINDOW;
// WM_DESTROY (the window first, then its children) and WM_NCDESTROY (the
// children first). A window may be destroyed from inside its own procedure;
// its handle is dead from then on.

#include <string>
#include <string_view>

#include "platform/wnd/Messages.h"
#include "platform/wnd/Styles.h"
#include "platform/wnd/WndTypes.h"

namespace vn::wnd {

struct WNDCLASS {
    UINT style = 0;
    WNDPROC lpfnWndProc = nullptr;
    int cbClsExtra = 0;
    int cbWndExtra = 0;
    HINSTANCE hInstance = nullptr;
    HICON hIcon = nullptr;
    HCURSOR hCursor = nullptr;
    HBRUSH hbrBackground = nullptr;  // a brush, or a system colour index plus one
    std::u16string lpszClassName;
};

// Class names compare without regard to case. Registering a name twice
// fails (the first stays).
bool RegisterClass(const WNDCLASS& wc);
bool UnregisterClass(std::u16string_view className, HINSTANCE instance = nullptr);
bool GetClassInfo(HINSTANCE instance, std::u16string_view className, WNDCLASS* wc);
std::u16string GetClassName(HWND hwnd);

// `id` is the control id of a child window (the platform passes it as the
// menu handle). Null when the class is unknown, a child has no parent, or
// WM_NCCREATE / WM_CREATE refuse.
HWND CreateWindowEx(DWORD exStyle, std::u16string_view className, std::u16string_view windowName, DWORD style, int x,
                    int y, int width, int height, HWND parent, UINT_PTR id, HINSTANCE instance, void* param);
bool DestroyWindow(HWND hwnd);

bool IsWindow(HWND hwnd) noexcept;
bool IsWindowVisible(HWND hwnd) noexcept;  // it and every ancestor shown
bool IsWindowEnabled(HWND hwnd) noexcept;
bool IsChild(HWND parent, HWND hwnd) noexcept;
bool EnableWindow(HWND hwnd, bool enable);  // answers whether it was disabled before
bool ShowWindow(HWND hwnd, int command);    // answers whether it was shown before

bool SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int width, int height, UINT flags);
bool MoveWindow(HWND hwnd, int x, int y, int width, int height, bool repaint);
bool BringWindowToTop(HWND hwnd);
bool GetWindowRect(HWND hwnd, RECT* rect) noexcept;  // screen coordinates
bool GetClientRect(HWND hwnd, RECT* rect) noexcept;  // (0, 0, width, height)
bool ClientToScreen(HWND hwnd, POINT* point) noexcept;
bool ScreenToClient(HWND hwnd, POINT* point) noexcept;
// Converts points from one window's client coordinates to another's (null:
// the screen); answers the offset packed as the platform does.
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) noexcept;
// Grows a client rectangle to the window rectangle for these styles.
bool AdjustWindowRectEx(RECT* rect, DWORD style, bool menu, DWORD exStyle) noexcept;

HWND GetParent(HWND hwnd) noexcept;  // the parent, or the owner of a popup
HWND SetParent(HWND hwnd, HWND parent);
HWND GetWindow(HWND hwnd, UINT relation) noexcept;
HWND GetAncestor(HWND hwnd, UINT flags) noexcept;
HWND GetTopWindow(HWND hwnd) noexcept;
HWND GetDesktopWindow() noexcept;  // null: there is no desktop window here
// The deepest shown child under a point in the parent's client coordinates
// (the parent itself when none; null outside it).
HWND ChildWindowFromPoint(HWND parent, POINT point) noexcept;
// The deepest shown window of any root under a screen point.
HWND WindowFromPoint(POINT screen) noexcept;
int GetDlgCtrlID(HWND hwnd) noexcept;
HWND GetDlgItem(HWND dialog, int id) noexcept;

bool SetWindowText(HWND hwnd, std::u16string_view text);
std::u16string GetWindowText(HWND hwnd);
int GetWindowTextLength(HWND hwnd);

LONG_PTR GetWindowLongPtr(HWND hwnd, int index) noexcept;
LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value) noexcept;
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The class-library object attached to a window (not owned).
void* GetWindowObject(HWND hwnd) noexcept;
void SetWindowObject(HWND hwnd, void* object) noexcept;
// Called right after a window exists and before WM_NCCREATE, once per
// creation, so that the class library can attach its object early.
void SetCreationHook(void (*hook)(HWND hwnd, void* context), void* context) noexcept;

// Live windows, for tests that check nothing is left behind.
std::size_t LiveWindowCount() noexcept;

}  // namespace vn::wnd
