#pragma once
// The about box: the project's about text, read-only and centred. The
// caller sets the text, then runs it. GUI thread only.

#include "platform/text/CString.h"
#include "platform/wnd/CDialog.h"

class dlg_vst_about : public CDialog {
public:
    explicit dlg_vst_about(CWnd* parent);

    void DoDataExchange(CDataExchange* dx) override;

    CString m_text;
};
