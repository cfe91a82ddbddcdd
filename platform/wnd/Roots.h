#pragma once
// Windows without a parent ("roots") own their pixels: a 32-bit surface of
// their size that the tree paints into. What shows a root on a display (the
// X11 presenter) listens for roots, reads their surfaces and takes the
// parts painted since it last looked. Headless tests read the same
// surfaces. GUI thread only.

#include "platform/gdi/Region.h"
#include "platform/gdi/Surface.h"
#include "platform/wnd/WndTypes.h"

namespace vn::wnd {

class RootListener {
public:
    virtual ~RootListener() = default;
    // A root was made (still hidden), shown or hidden, moved or resized, or
    // is being destroyed (its surface is still there).
    virtual void OnRootCreated(HWND root) = 0;
    virtual void OnRootChanged(HWND root) = 0;
    virtual void OnRootDestroyed(HWND root) = 0;
};

void AddRootListener(RootListener* listener);
void RemoveRootListener(RootListener* listener);

// The root of a window (itself for a root); null for a dead handle.
HWND RootWindow(HWND hwnd) noexcept;
// The root's pixels; null for a window that is not a live root.
const vn::gdi::Surface* RootSurface(HWND root) noexcept;
// The part painted since the last call (surface coordinates); cleared.
vn::gdi::Region TakeRootDirty(HWND root);
// Whether the root wants the pointer grabbed while shown (popup lists and
// menus, which close on a click elsewhere).
bool RootGrabsPointer(HWND root) noexcept;
void SetRootGrabsPointer(HWND root, bool grabs) noexcept;
// Moves a root on the screen without repainting it (the presenter reports
// where the display put it).
void SetRootScreenPosition(HWND root, POINT topLeft) noexcept;
// The window whose owner chain a root hangs from (itself when it has no
// owner): popups belong to the root of the window that opened them.
HWND RootOwnerRoot(HWND root) noexcept;

}  // namespace vn::wnd
