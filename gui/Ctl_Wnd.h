#pragma once
// The framed box that stands for a module in a structure view: a filled
// frame that follows the module's stored rectangle and selection and holds
// the module's title (its pin visuals are not drawn here). GUI thread only.

#include "gui/CBorder.h"

class Ctl_Wnd : public CBorder {
public:
    // rect: the module's stored rectangle; taken without telling the module.
    Ctl_Wnd(CUG* module, const CRect& rect);

    // 35 for this view kind from the module: the box takes the module's
    // rectangle; 10 is ignored.
    void OnNotify(Notifier* sender, int code, void* data) override;
    CString GetToolTipText() override { return CString(); }
    // Stores the rectangle in the module for this view kind, then places the
    // inner visual.
    void SetRect(const CRect& rect) override;
    void Draw(CDC& dc) override;
    // A container opens its structure view.
    void OnLButtonDblClk(unsigned flags, int x, int y) override;
};
