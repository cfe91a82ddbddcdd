/*
 * Runs each dialog modally from a local object, so every call blocks until the user closes it and
 * nothing is kept between calls.
 */
#include "gui/PanelDialogs.h"

#include "gui/dlg_assign_controller.h"
#include "gui/dlg_patch_mgr.h"
#include "gui/dlg_vst_about.h"

int PanelDialogs::AssignController(IGuiHost* host, IGuiHostParameter* parameter)
{
    // Over the desktop window: no parent.
    dlg_assign_controller dialog(host, parameter, nullptr);
    return static_cast<int>(dialog.DoModal());
}

void PanelDialogs::CopyPrograms(CUG_with_patches& owner)
{
    dlg_patch_mgr dialog(&owner, nullptr);
    dialog.DoModal();
}

void PanelDialogs::ShowAbout(const CString& text, void* parent)
{
    dlg_vst_about dialog(static_cast<CWnd*>(parent));
    // Set before DoModal, which returns only once the dialog has closed.
    dialog.m_text = text;
    dialog.DoModal();
}

PanelDialogs& GetPanelDialogs()
{
    static PanelDialogs dialogs;
    return dialogs;
}
