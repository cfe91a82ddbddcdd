#pragma once
// What a self-drawn module (hasOwnerDrawn) needs of the panel layer: making
// its panel object and acting on panel objects a module library names. The
// panel layer implements it and installs it at start-up; until then (and in
// processing-only uses) there is none and self-drawn modules show nothing.
//
// Panel objects travel as CVisualOb pointers that this layer never follows.
// A pointer that comes from a module library is first passed to Accept,
// which answers it only when it is one of that module's live self-drawn
// objects or one of their ancestors, so a stale or made-up pointer is
// refused. GUI thread only.
#include <cstdint>

#include "platform/gdi/CRect.h"
#include "platform/text/CString.h"

class CVisualOb;
class hasOwnerDrawn;

// A skin text style as a module library gets it.
struct OwnerDrawnFontStyle {
    int32_t size = 0;
    int32_t colour = 0;
    int32_t background_colour = -1;  // -1: none
    int32_t style_bits = 0;
    int32_t character_height = 0;
    intptr_t font = 0;  // the style's font handle; 0 when it has none
};

class OwnerDrawnPanels {
public:
    // A child window (window) or a painted object inside parent, owned by
    // it and listening to the owner's module.
    virtual CVisualOb* Create(hasOwnerDrawn& owner, CVisualOb& parent, bool window) = 0;
    // The visual, when it is owner's or an ancestor of one of owner's; else null.
    virtual CVisualOb* Accept(const hasOwnerDrawn& owner, const void* visual) = 0;

    // 128 (panel) or 256 (structure view), asked of the visual.
    virtual int ViewKind(CVisualOb& visual) = 0;
    // Resizable in either direction, and marking it resizable in both.
    virtual bool IsResizable(CVisualOb& visual) = 0;
    virtual void SetResizable(CVisualOb& visual) = 0;
    virtual CRect GetRect(CVisualOb& visual) = 0;
    virtual CVisualOb* GetParent(CVisualOb& visual) = 0;
    virtual void SetCapture(CVisualOb& visual) = 0;
    // Only when the visual holds it.
    virtual void ReleaseCapture(CVisualOb& visual) = 0;
    virtual bool HasCapture(CVisualOb& visual) = 0;
    // rect in the visual's own coordinates.
    virtual void InvalidateRect(CVisualOb& visual, const CRect& rect) = 0;
    // A point of from's coordinates into to's.
    virtual CPoint MapPoint(CVisualOb& from, CVisualOb& to, CPoint point) = 0;
    virtual CPoint ToScreen(CVisualOb& visual, CPoint point) = 0;
    // The numbered pop-up of a comma-separated list at a screen point; the
    // chosen entry n (from 1) comes back to the visual's module as the menu
    // command 34927 + n.
    virtual void ShowEnumPopupMenu(CVisualOb& visual, CPoint screen, const CString& list) = 0;
    // The window of a window-backed visual; 0 for any other.
    virtual intptr_t WindowHandle(CVisualOb& visual) = 0;
    // The style of that (lower-case) name in the visual's skin; a name the
    // skin lacks gives its default style. False without a skin.
    virtual bool GetFontStyle(CVisualOb& visual, const CString& name, OwnerDrawnFontStyle& style) = 0;

protected:
    ~OwnerDrawnPanels() = default;
};

// Not owned; null uninstalls.
void SetOwnerDrawnPanels(OwnerDrawnPanels* panels) noexcept;
OwnerDrawnPanels* GetOwnerDrawnPanels() noexcept;
