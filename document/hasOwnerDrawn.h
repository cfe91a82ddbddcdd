#pragma once
// The mixin of modules that draw their own face on a panel: module-library
// modules with a panel part, and built-in self-drawn modules. It makes the
// module's panel object (a child window or a painted object, see
// OwnerDrawnPanels.h) and receives that object's painting, mouse, keys and
// window life. A class that derives from CUG and this mixin has one
// CreatePanelObject for both. GUI thread only.
#include <cstdint>

#include "document/GuiPinBinding.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CRect.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Objects.h"

class CUG;
class CVisualOb;
class IContextMenuBuilder;

class hasOwnerDrawn {
public:
    // module: the module whose notifier the panel objects listen to (not
    // owned). use_window: the objects are child windows.
    hasOwnerDrawn(CUG* module, bool use_window) : module_(module), use_window_(use_window) {}
    virtual ~hasOwnerDrawn() = default;
    hasOwnerDrawn(const hasOwnerDrawn&) = delete;
    hasOwnerDrawn& operator=(const hasOwnerDrawn&) = delete;

    // parent: the visual to make the object in; the table of GUI-pin
    // owners is not used (the face has no GUI pins). The object is owned by parent, listens to the module
    // (repaints on NOTIFY_REDRAW, goes with it) and is handed to
    // OnPanelObjectCreated.
    virtual void CreatePanelObject(CVisualOb* parent, GuiPinOwnerMap* owners);
    // Points in the object's own coordinates.
    virtual void OnLButtonDown(CVisualOb*, unsigned /*flags*/, int /*x*/, int /*y*/) {}
    virtual void OnLButtonUp(CVisualOb*, unsigned /*flags*/, int /*x*/, int /*y*/) {}
    virtual void OnMouseMove(CVisualOb*, unsigned /*flags*/, int /*x*/, int /*y*/) {}
    virtual void OnKeyDown(CVisualOb*, int /*key*/, int /*repeat*/, int /*flags*/) {}
    virtual void OnKeyUp(CVisualOb*, int /*key*/, int /*repeat*/, int /*flags*/) {}
    // dc's origin is the object's top-left corner.
    virtual void OnPaint(CVisualOb*, CDC&) {}
    virtual void BuildContextMenu(CVisualOb*, IContextMenuBuilder*, int /*x*/, int /*y*/) {}
    // The object opened (its window made) and is about to close.
    virtual void OnWindowCreated(CVisualOb*) {}
    virtual void OnWindowDestroyed(CVisualOb*) {}
    virtual void OnPanelObjectCreated(CVisualOb*) {}
    // The size the object measures at most.
    virtual CSize GetDefaultSize() { return CSize(kDefaultSide, kDefaultSide); }

    CUG* GetOwnerModule() const { return module_; }
    bool UsesWindow() const { return use_window_; }
    void SetUseWindow(bool use_window) { use_window_ = use_window; }

    static constexpr int kDefaultSide = 100;

private:
    CUG* module_;  // not owned
    bool use_window_;
};

// Paints through paint() with the clip narrowed to width x height at dc's
// viewport origin (within the area being painted), then puts the clip back.
template <class Paint>
void PaintClipped(CDC& dc, int width, int height, Paint paint)
{
    namespace gdi = vn::gdi;
    const gdi::HDC hdc = dc.GetSafeHdc();
    const gdi::HRGN saved = gdi::CreateRectRgn(0, 0, 0, 0);
    const bool had_clip = gdi::GetClipRgn(hdc, saved) == 1;
    gdi::POINT origin{};
    gdi::GetViewportOrgEx(hdc, &origin);
    const gdi::HRGN clip = gdi::CreateRectRgn(origin.x, origin.y, origin.x + width, origin.y + height);
    gdi::ExtSelectClipRgn(hdc, clip, gdi::RGN_AND);
    gdi::DeleteObject(clip);
    paint();
    gdi::SelectClipRgn(hdc, had_clip ? saved : nullptr);
    gdi::DeleteObject(saved);
}
