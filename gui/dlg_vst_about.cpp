/*
 * Each data exchange moves the text between m_text and the dialog's text control.
 */
#include "gui/dlg_vst_about.h"

#include "gui/DialogTemplates.h"

dlg_vst_about::dlg_vst_about(CWnd* parent) : CDialog(kAboutDialog, parent)
{
    RegisterDialogTemplates();
}

void dlg_vst_about::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, kIdAboutText, m_text);
}
