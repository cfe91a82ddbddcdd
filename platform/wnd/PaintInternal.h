#pragma once
// Inside the window layer: invalidation and painting helpers shared by the
// window, painting and idle-turn code. Not for use outside platform/wnd.

#include "platform/gdi/Region.h"
#include "platform/wnd/WindowTree.h"

namespace vn::wnd::detail {

// As RedrawWindow with RDW_INVALIDATE (RDW_ERASE, RDW_FRAME,
// RDW_ALLCHILDREN, RDW_NOCHILDREN honoured); region in client coordinates.
void Invalidate(WindowObject* w, const vn::gdi::Region& region, UINT flags);
void InvalidateWhole(WindowObject* w, UINT flags);
// The area a shown child covers (its window rectangle in the parent's
// client coordinates) becomes invalid in the parent and in every sibling
// and descendant there, for when the child moves away or hides.
void ExposeInParent(WindowObject* child);
// Roots: a new surface of the root's size (everything invalid).
void ResizeRootSurface(WindowObject* root);
// The contexts handed out over a root's surface stop drawing.
void DetachRootContexts(WindowObject* root);
// Idle-turn painting: WM_PAINT for every invalid window, frames first.
bool PaintInvalidWindows();
bool AnyInvalid();

}  // namespace vn::wnd::detail
