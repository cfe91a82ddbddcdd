/*
 * Stores the panel rectangle behind the module's own data and turns a repaint into a redraw
 * notification. In Ctl_SelfDrawing2 the panel view reads and writes panel_rect_, while other views
 * go to CUG.
 */
#include "controls/SelfDrawingBases.h"

#include "document/DocumentCodes.h"
#include "document/NotificationCodes.h"
#include "document/PanelRect.h"
#include "document/ProjectFileVersion.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CException.h"

IMPLEMENT_SERIAL(Ctl_SelfDrawing, CControl, 1)
IMPLEMENT_SERIAL(Ctl_SelfDrawing2, CUG, 1)

Ctl_SelfDrawing::Ctl_SelfDrawing() : hasOwnerDrawn(this, true) {}

Ctl_SelfDrawing::Ctl_SelfDrawing(Module_Info* type) : CControl(type), hasOwnerDrawn(this, true) {}

void Ctl_SelfDrawing::Serialize(CArchive& ar)
{
    CUG::Serialize(ar);
    // An older file has no bytes for the rectangle; reading it anyway would consume the data that
    // follows.
    if (GetProjectFileVersion() < kPanelRectVersion) return;
    SerializePanelRect(ar, panel_rect_);
}

void Ctl_SelfDrawing::Repaint()
{
    CUG::Notify(NOTIFY_REDRAW, nullptr);
}

Ctl_SelfDrawing2::Ctl_SelfDrawing2() : hasOwnerDrawn(this, true) {}

Ctl_SelfDrawing2::Ctl_SelfDrawing2(Module_Info* type) : CUG(type), hasOwnerDrawn(this, true) {}

void Ctl_SelfDrawing2::Serialize(CArchive& ar)
{
    // The rectangle has to stay behind the module part, since an archive is read back in the order
    // it was written.
    CUG::Serialize(ar);
    SerializePanelRect(ar, panel_rect_);
}

DocRect Ctl_SelfDrawing2::GetRect(int viewKind)
{
    return viewKind == VIEW_PANEL ? panel_rect_ : CUG::GetRect(viewKind);
}

void Ctl_SelfDrawing2::SetRect(int viewKind, const DocRect& rect)
{
    if (viewKind != VIEW_PANEL) {
        CUG::SetRect(viewKind, rect);
        return;
    }
    SetPanelRect(static_cast<CUG&>(*this), panel_rect_, rect);
}

void Ctl_SelfDrawing2::Repaint()
{
    CUG::Notify(NOTIFY_REDRAW, nullptr);
}
