#pragma once
// The class library's dialog and its data exchange. A CDialog runs modally
// with DoModal (from a registered template resource or a template value):
// WM_INITDIALOG calls OnInitDialog (which fills the controls with
// UpdateData(false)), IDOK calls OnOK (which reads them back with
// UpdateData(true) and ends the dialog only when they validate), IDCANCEL
// calls OnCancel. The dialog manager's keys come through
// PreTranslateMessage. GUI thread only.

#include <optional>

#include "platform/text/CString.h"
#include "platform/wnd/CWnd.h"
#include "platform/wnd/DialogTemplate.h"
#include "platform/wnd/Dialogs.h"

// What CDataExchange::Fail throws; UpdateData catches it.
struct CDataExchangeFailure {};

class CDataExchange {
public:
    CDataExchange(CWnd* dialog, bool saveAndValidate) : m_pDlgWnd(dialog), m_bSaveAndValidate(saveAndValidate) {}
    CWnd* m_pDlgWnd;
    bool m_bSaveAndValidate;
    // The control being exchanged, for the validation message.
    vn::wnd::HWND PrepareCtrl(int id);
    vn::wnd::HWND PrepareEditCtrl(int id) { return PrepareCtrl(id); }
    // Ends the exchange as failed: the focus goes to the last control
    // prepared (UpdateData answers false).
    [[noreturn]] void Fail();

private:
    vn::wnd::HWND last_ = nullptr;
};

void DDX_Text(CDataExchange* dx, int id, int& value);
void DDX_Text(CDataExchange* dx, int id, unsigned& value);
void DDX_Text(CDataExchange* dx, int id, CString& value);
void DDX_Text(CDataExchange* dx, int id, double& value);
// Attaches the object to the dialog's control on the first exchange.
void DDX_Control(CDataExchange* dx, int id, CWnd& control);
// The class library's range checks: a message box and a failed exchange
// when a saved value lies outside.
void DDV_MinMaxInt(CDataExchange* dx, int value, int min, int max);
void DDV_MinMaxUInt(CDataExchange* dx, unsigned value, unsigned min, unsigned max);

class CDialog : public CWnd {
public:
    CDialog() = default;
    explicit CDialog(unsigned templateId, CWnd* parent = nullptr) : m_templateId(templateId), m_pParentWnd(parent) {}
    CDialog(const vn::wnd::DialogTemplate& dialog, CWnd* parent = nullptr) : m_template(dialog), m_pParentWnd(parent) {}

    // The EndDialog value, -1 when there is no template or the dialog went
    // without EndDialog.
    virtual std::intptr_t DoModal();
    // A modeless dialog (shown when its template says WS_VISIBLE).
    bool Create(unsigned templateId, CWnd* parent = nullptr);
    void EndDialog(int result);

    virtual bool OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();

    vn::wnd::LRESULT WindowProc(vn::wnd::UINT message, vn::wnd::WPARAM wParam, vn::wnd::LPARAM lParam) override;
    bool PreTranslateMessage(vn::wnd::MSG* msg) override;

protected:
    unsigned m_templateId = 0;
    std::optional<vn::wnd::DialogTemplate> m_template;
    CWnd* m_pParentWnd = nullptr;

private:
    const vn::wnd::DialogTemplate* Template() const;
    bool CreateWindowFromTemplate(const vn::wnd::DialogTemplate& dialog, vn::wnd::HWND owner, bool visible);
};
