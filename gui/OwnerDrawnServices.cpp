/*
 * Implements the document layer's panel interface by creating self-drawn panel objects and
 * forwarding requests to visuals. A raw pointer from a library is turned into a visual by Accept;
 * the other operations take a visual reference and do no such check themselves. The object holds
 * no state of its own: it reads the live links, the capture global and each visual's skin.
 */
#include "gui/OwnerDrawnServices.h"

#include <algorithm>

#include "document/hasOwnerDrawn.h"
#include "gui/CMyOwnerDrawn.h"
#include "gui/CWndOb.h"
#include "gui/GuiState.h"
#include "gui/SkinList.h"
#include "platform/wnd/Input.h"

namespace {

class OwnerDrawnServices final : public OwnerDrawnPanels {
public:
    CVisualOb* Create(hasOwnerDrawn& owner, CVisualOb& parent, bool window) override
    {
        // One sizable direction in the parent is enough to make the new object resizable.
        const bool resizable = parent.TestFlag(VOF_SIZABLE_X) || parent.TestFlag(VOF_SIZABLE_Y);
        CVisualOb* object = nullptr;
        if (window)
            object = new CMyOwnerDrawn(&owner, owner.GetOwnerModule(), resizable);
        else
            object = new CMyOwnerDrawn2(&owner, owner.GetOwnerModule(), resizable);
        // The parent takes ownership here, so the returned pointer must not be deleted by the
        // caller.
        parent.AddOwnedChild(object);
        object->SetFlag(VOF_REDRAW_ON_SIZE, true);
        return object;
    }

    CVisualOb* Accept(const hasOwnerDrawn& owner, const void* visual) override
    {
        // The pointer is only compared, never dereferenced, so a stale or foreign value yields
        // null. The search starts at each live object of this owner and climbs through its
        // parents, so an enclosing visual is accepted as well as the object itself.
        if (!visual) return nullptr;
        for (OwnerDrawnLink* link : OwnerDrawnLink::Live()) {
            if (link->GetOwner() != &owner) continue;
            for (CVisualOb* at = &link->Self(); at; at = at->GetParent())
                if (static_cast<const void*>(at) == visual) return at;
        }
        return nullptr;
    }

    int ViewKind(CVisualOb& visual) override { return visual.GetViewMask(); }
    bool IsResizable(CVisualOb& visual) override
    {
        return visual.TestFlag(VOF_SIZABLE_X) || visual.TestFlag(VOF_SIZABLE_Y);
    }
    // Sets both directions, while IsResizable is already true with either one.
    void SetResizable(CVisualOb& visual) override { visual.SetFlag(VOF_SIZABLE_X | VOF_SIZABLE_Y, true); }
    CRect GetRect(CVisualOb& visual) override { return visual.GetRect(); }
    CVisualOb* GetParent(CVisualOb& visual) override { return visual.GetParent(); }
    void SetCapture(CVisualOb& visual) override { visual.SetCapture(); }
    void ReleaseCapture(CVisualOb& visual) override
    {
        // A visual that does not hold the capture leaves it alone, so it cannot end another
        // visual's capture.
        if (HasCapture(visual)) visual.ReleaseCapture();
    }
    bool HasCapture(CVisualOb& visual) override { return CaptureVisual == &visual; }
    void InvalidateRect(CVisualOb& visual, const CRect& rect) override { visual.InvalidateRect(rect); }
    CPoint MapPoint(CVisualOb& from, CVisualOb& to, CPoint point) override
    {
        // MapPointTo changes the by-value copy in place, and that copy is the result.
        from.MapPointTo(&to, point);
        return point;
    }
    CPoint ToScreen(CVisualOb& visual, CPoint point) override { return visual.LocalToScreen(point.x, point.y); }
    void ShowEnumPopupMenu(CVisualOb& visual, CPoint screen, const CString& list) override
    {
        visual.ShowEnumPopupMenu(screen, list);
    }
    intptr_t WindowHandle(CVisualOb& visual) override
    {
        // A visual without a window of its own answers 0.
        CWndOb* window = visual.AsWndOb();
        return window ? reinterpret_cast<intptr_t>(window->GetHwnd()) : 0;
    }
    bool GetFontStyle(CVisualOb& visual, const CString& name, OwnerDrawnFontStyle& style) override
    {
        // Without a skin the caller's style is left untouched and false is returned.
        SkinInfo* skin = visual.GetSkin();
        if (!skin) return false;
        // The lookup uses a lower-case copy, so names that differ only in case find the same
        // entry.
        CString lower = name;
        lower.MakeLower();
        const SkinFontInfo& found = skin->GetFontInfo(lower);
        style.size = found.size;
        style.colour = found.colour;
        style.background_colour = found.backgroundColour;
        style.style_bits = found.styleBits;
        style.character_height = found.GetCharSize().cy;
        // The cache's font: the library selects and uses it at once.
        CFont* font = found.GetFont();
        // A missing font gives handle 0, but the call still succeeds with the sizes and colours
        // filled in.
        style.font = font ? reinterpret_cast<intptr_t>(font->GetSafeHandle()) : 0;
        return true;
    }
};

}  // namespace

OwnerDrawnPanels& GetOwnerDrawnServices()
{
    static OwnerDrawnServices services;
    return services;
}
