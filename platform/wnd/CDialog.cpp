/*
 * Copies values between dialog controls and variables, and creates, runs and ends the dialog
 * windows. A CDataExchange carries the direction and remembers the control prepared last, so a
 * range check must follow the DDX call of its own control. Fail throws out of DoDataExchange into
 * UpdateData, which answers false and so keeps OnOK from ending the dialog. DoModal and Create
 * share one creation path, which attaches the object while its window is still being created.
 */
#include "platform/wnd/CDialog.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/text/NumberText.h"
#include "platform/win/MessageBox.h"
#include "platform/wnd/Resources.h"

using namespace vn::wnd;

namespace {

// The context is the CDialog given to SetCreationHook. Attaching here lets messages sent during
// creation reach its WindowProc.
void AttachDialog(HWND hwnd, void* context)
{
    static_cast<CWnd*>(context)->SubclassWindow(hwnd);
}

// Widens byte by byte, which is right only for ASCII such as digits and the English prompts.
std::u16string Ascii(const std::string& s)
{
    return std::u16string(s.begin(), s.end());
}

}  // namespace

HWND CDataExchange::PrepareCtrl(int id)
{
    last_ = vn::wnd::GetDlgItem(m_pDlgWnd ? m_pDlgWnd->m_hWnd : nullptr, id);
    return last_;
}

void CDataExchange::Fail()
{
    // A failed load only throws. After a failed save the whole text is selected, if the control
    // supports selection, so that typing replaces it.
    if (m_bSaveAndValidate && IsWindow(last_)) {
        SetFocus(last_);
        if (SendMessage(last_, WM_GETDLGCODE) & DLGC_HASSETSEL) SendMessage(last_, EM_SETSEL, 0, -1);
    }
    throw CDataExchangeFailure{};
}

namespace {

// The class library's prompt for a value that is not a number.
void NotANumber(CDataExchange* dx, const char16_t* text)
{
    vn::win::ShowMessageBox(text, u"", vn::win::MB_OK | vn::win::MB_ICONEXCLAMATION);
    dx->Fail();
}

}  // namespace

void DDX_Text(CDataExchange* dx, int id, int& value)
{
    HWND control = dx->PrepareEditCtrl(id);
    if (!dx->m_bSaveAndValidate) {
        SetWindowText(control, Ascii(std::to_string(value)));
        return;
    }
    // ok tells a typed 0 from unreadable text. Fail does not return, so a refused entry leaves the
    // variable unchanged.
    BOOL ok = 0;
    const int v = static_cast<int>(GetDlgItemInt(dx->m_pDlgWnd->m_hWnd, id, &ok, true));
    if (!ok) NotANumber(dx, u"Please enter an integer.");
    value = v;
}

void DDX_Text(CDataExchange* dx, int id, unsigned& value)
{
    HWND control = dx->PrepareEditCtrl(id);
    if (!dx->m_bSaveAndValidate) {
        SetWindowText(control, Ascii(std::to_string(value)));
        return;
    }
    BOOL ok = 0;
    const unsigned v = GetDlgItemInt(dx->m_pDlgWnd->m_hWnd, id, &ok, false);
    if (!ok) NotANumber(dx, u"Please enter a positive integer.");
    value = v;
}

void DDX_Text(CDataExchange* dx, int id, CString& value)
{
    HWND control = dx->PrepareEditCtrl(id);
    if (dx->m_bSaveAndValidate)
        value = CString(GetWindowText(control));
    else
        SetWindowText(control, value.view());
}

void DDX_Text(CDataExchange* dx, int id, double& value)
{
    HWND control = dx->PrepareEditCtrl(id);
    if (!dx->m_bSaveAndValidate) {
        SetWindowText(control, Ascii(vn::text::FormatDouble(value, 'g', 15)));
        return;
    }
    const std::u16string text = GetWindowText(control);
    const vn::text::ParsedDouble parsed = vn::text::ParseDoublePrefix(text);
    // Trailing blanks are accepted, other leftovers are not: if 4 units of "12.5 " are parsed, end
    // moves to 5 and matches the size, while "12.5x" stops at 4 of 5.
    std::size_t end = parsed.length;
    while (end < text.size() && (text[end] == u' ' || text[end] == u'\t')) ++end;
    if (parsed.length == 0 || end != text.size()) NotANumber(dx, u"Please enter a number.");
    value = parsed.value;
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control)
{
    // DoDataExchange runs on each load and save, so an object attached earlier is left as it is.
    if (control.m_hWnd) return;
    HWND item = dx->PrepareCtrl(id);
    if (item) control.SubclassWindow(item);
}

void DDV_MinMaxInt(CDataExchange* dx, int value, int min, int max)
{
    // Both bounds are allowed: with 1 to 10, 10 passes and 11 prompts. The variable already holds
    // the refused value by then.
    if (!dx->m_bSaveAndValidate || (value >= min && value <= max)) return;
    const std::string text =
        "Please enter an integer between " + std::to_string(min) + " and " + std::to_string(max) + ".";
    vn::win::ShowMessageBox(Ascii(text), u"", vn::win::MB_OK | vn::win::MB_ICONEXCLAMATION);
    dx->Fail();
}

void DDV_MinMaxUInt(CDataExchange* dx, unsigned value, unsigned min, unsigned max)
{
    if (!dx->m_bSaveAndValidate || (value >= min && value <= max)) return;
    const std::string text =
        "Please enter an integer between " + std::to_string(min) + " and " + std::to_string(max) + ".";
    vn::win::ShowMessageBox(Ascii(text), u"", vn::win::MB_OK | vn::win::MB_ICONEXCLAMATION);
    dx->Fail();
}

const DialogTemplate* CDialog::Template() const
{
    // A template held by value wins over the resource id. The caller does not own the result.
    if (m_template) return &*m_template;
    return FindDialogResource(m_templateId);
}

bool CDialog::CreateWindowFromTemplate(const DialogTemplate& t, HWND owner, bool visible)
{
    DialogTemplate copy = t;
    // The style is changed in a copy, leaving the caller's template intact for the next use.
    if (!visible) copy.style &= ~WS_VISIBLE;
    SetCreationHook(&AttachDialog, this);
    HWND h = CreateDialogIndirectParam(nullptr, copy, owner, nullptr, 0);
    SetCreationHook(nullptr, nullptr);
    // The object can have lost the window again, for instance if OnInitDialog destroyed it, so a
    // handle alone is not success.
    return h && m_hWnd == h;
}

std::intptr_t CDialog::DoModal()
{
    const DialogTemplate* t = Template();
    if (!t || m_hWnd) return -1;
    const HWND owner = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
    // Read before creation, which can move the focus.
    const HWND focus = vn::wnd::GetFocus();
    if (!CreateWindowFromTemplate(*t, owner, false)) return -1;
    return RunModalDialog(m_hWnd, owner, focus);
}

bool CDialog::Create(unsigned templateId, CWnd* parent)
{
    m_templateId = templateId;
    m_pParentWnd = parent;
    const DialogTemplate* t = Template();
    return t && CreateWindowFromTemplate(*t, parent ? parent->m_hWnd : nullptr, true);
}

void CDialog::EndDialog(int result)
{
    vn::wnd::EndDialog(m_hWnd, result);
}

bool CDialog::OnInitDialog()
{
    UpdateData(false);
    return true;
}

void CDialog::OnOK()
{
    // When validation fails the dialog stays open for correction.
    if (UpdateData(true)) EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) return OnInitDialog() ? 1 : 0;
    // A zero lParam means the command comes from no control, such as a menu or a key.
    if (message == WM_COMMAND && (HIWORD(wParam) == BN_CLICKED || lParam == 0)) {
        const int id = LOWORD(wParam);
        if (id == IDOK || id == IDCANCEL) {
            LRESULT result = 0;
            // A control that takes its own click comes first.
            if (CWnd* child = FromHandlePermanent(reinterpret_cast<HWND>(lParam));
                child && child != this && child->OnChildNotify(message, wParam, lParam, &result))
                return result;
            // OnOK and OnCancel run only if OnCommand leaves the command unclaimed.
            if (OnCommand(wParam, lParam)) return 0;
            if (id == IDOK)
                OnOK();
            else
                OnCancel();
            return 0;
        }
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

bool CDialog::PreTranslateMessage(MSG* msg)
{
    if (CWnd::PreTranslateMessage(msg)) return true;
    return msg && IsDialogMessage(m_hWnd, msg);
}
