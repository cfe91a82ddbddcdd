/*
 * Keeps a box in a structure view and its module's stored rectangle in step: SetRect writes a
 * change to the module first, and OnNotify brings the module's changes back.
 */
#include "gui/Ctl_Wnd.h"

#include <cstdint>

#include "document/CUG.h"
#include "document/NotificationCodes.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/SystemColors.h"

Ctl_Wnd::Ctl_Wnd(CUG* module, const CRect& rect) : CBorder(module)
{
    SetFlag(VOF_OWNED | VOF_MOVABLE | VOF_PICK_REDRAW | VOF_TOOLTIP | VOF_FIT_CHILD, true);
    // The qualified call bypasses this class's SetRect, which would store the rectangle in the
    // module again.
    CPaintObject::SetRect(rect);
    SetFlag(VOF_PICKED, module && module->IsSelected());
}

void Ctl_Wnd::OnNotify(Notifier* sender, int code, void* data)
{
    if (code == NOTIFY_TEXT) return;
    if (code == NOTIFY_RECT) {
        CUG* module = GetUG();
        const auto kind = static_cast<int>(reinterpret_cast<std::intptr_t>(data));
        if (!module || sender != static_cast<Notifier*>(module) || kind != GetViewMask()) return;
        const DocRect r = module->GetRect(kind);
        const CRect rect(r.left, r.top, r.right, r.bottom);
        // Only a real difference goes on to SetRect, which writes to the module; a notification
        // about the box's own change ends here.
        if (rect != CBorder::GetRect()) SetRect(rect);
        return;
    }
    CBorder::OnNotify(sender, code, data);
}

void Ctl_Wnd::SetRect(const CRect& rect)
{
    if (CUG* module = GetUG()) module->SetRect(GetViewMask(), DocRect{rect.left, rect.top, rect.right, rect.bottom});
    CBorder::SetRect(rect);
}

void Ctl_Wnd::Draw(CDC& dc)
{
    const CRect r = GetClientRect();
    vn::gdi::FillRect(dc, &r, vn::gdi::GetSysColorBrush(vn::gdi::COLOR_BTNFACE));
    CBorder::Draw(dc);
}

void Ctl_Wnd::OnLButtonDblClk(unsigned, int, int)
{
    if (CUG* module = GetUG()) module->OpenView();
}
