/*
 * Each function starts from a widget or a style and falls back rather than failing: no ancestor
 * window gives null, no skin gives the default style, no font leaves the device context's own.
 */
#include "gui/WidgetSupport.h"

#include "gui/CVisualOb.h"
#include "gui/CWndOb.h"
#include "gui/SkinFontInfo.h"
#include "gui/SkinList.h"
#include "platform/gdi/CDC.h"
#include "platform/wnd/CWnd.h"

CWnd* WidgetParentWindow(CVisualOb& widget)
{
    CWndOb* ancestor = widget.FindWindowAncestor();
    CWnd* parent = ancestor ? ancestor->GetWnd() : nullptr;
    return parent && parent->m_hWnd ? parent : nullptr;
}

const SkinFontInfo& WidgetStyle(CVisualOb& widget, const CString& name)
{
    SkinInfo* skin = widget.GetSkin();
    return skin ? skin->GetFontInfo(name) : DefaultSkinFontInfo();
}

const SkinFontInfo& WidgetCategoryStyle(CVisualOb& widget, int category)
{
    SkinInfo* skin = widget.GetSkin();
    return skin ? skin->GetCategoryFontInfo(category) : DefaultSkinFontInfo();
}

CSize StyleTextExtent(const SkinFontInfo& style, std::u16string_view text)
{
    const std::shared_ptr<CFont> font = style.ShareFont();
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CFont* old = font ? dc.SelectObject(font.get()) : nullptr;
    const CSize extent = dc.GetTextExtent(text);
    // The old font goes back before the DC and the shared font reference end, because GDI must not
    // lose a font that is still selected.
    if (old) dc.SelectObject(old);
    return extent;
}
