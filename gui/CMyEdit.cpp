/*
 * Carries a parameter's text into an edit box and back, with dirty_ deciding whether anything is
 * written. Opening and value notifications load the text and clear the flag, typing sets it, and
 * losing the focus writes the text only if it is set. Passing through the box without typing
 * therefore leaves the parameter alone.
 */
#include "gui/CMyEdit.h"

#include "engine/PinTypes.h"
#include "gui/GuiState.h"
#include "gui/SkinFontInfo.h"
#include "gui/WidgetSupport.h"
#include "parameters/generic_parameter.h"

namespace {

const CString kStyle(u"control_edit");
constexpr int kTextChars = 6;
constexpr int kValueChars = 4;
constexpr int kMargin = 1;
constexpr int kEnter = 13;
constexpr int kTab = 9;

}  // namespace

CMyEdit::CMyEdit(int datatype) : datatype_(datatype)
{
    SetFlag(VOF_FOCUSABLE, true);
    SetFlag(datatype == DT_TEXT ? VOF_FILL_X : VOF_CENTER_X, true);
}

CMyEdit::~CMyEdit()
{
    // Closed while the members still exist, as a kill-focus message during the close would read
    // dirty_ and the parameter.
    CWndOb::Close();
}

void CMyEdit::Open()
{
    if (!m_hWnd) {
        CWnd* parent = WidgetParentWindow(*this);
        if (!parent) return;
        using namespace vn::wnd;
        DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
        // Uses the flag as it stands now; OnParameterChange() below sets it afresh from the
        // parameter.
        if (TestFlag(VOF_READ_ONLY)) style |= ES_READONLY;
        if (!Create(style, GetRectInWindow(), parent, 0)) return;
        font_ = WidgetStyle(*this, kStyle).ShareFont();
        SetFont(font_.get(), false);
        SetMargins(kMargin, kMargin);
    }
    CVisualOb::Open();
    OnParameterChange();
    if (generic_parameter* parameter = GetParameter()) {
        SetWindowText(parameter->GetValueText().view());
        dirty_ = false;
    }
    EnableToolTips(true);
}

CSize CMyEdit::GetMinSize()
{
    // Text with no width set counts 6 characters: at 7 x 13 per character that is 6 * 7 + 2 = 44
    // wide and 13 high.
    const int count = width_chars_ != -1 ? width_chars_ : datatype_ == DT_TEXT ? kTextChars : kValueChars;
    const CSize character = WidgetStyle(*this, kStyle).GetCharSize();
    return CSize(count * character.cx + 2, character.cy);
}

CSize CMyEdit::Measure(int, int)
{
    const CSize size = GetMinSize();
    StoreMeasuredSize(size);
    return size;
}

CString CMyEdit::GetToolTipText()
{
    CString hint;
    if (generic_parameter* parameter = GetParameter()) parameter->GetHint(hint);
    return hint;
}

void CMyEdit::OnParameterValue()
{
    if (!m_hWnd) return;
    if (generic_parameter* parameter = GetParameter()) SetWindowText(parameter->GetValueText().view());
    // Cleared after the text is set, not before: SetWindowText makes the control send EN_CHANGE,
    // which sets dirty_.
    dirty_ = false;
}

void CMyEdit::OnParameterChange()
{
    generic_parameter* parameter = GetParameter();
    // Without a parameter the box counts as editable.
    const bool read_only = parameter && !parameter->IsEditable();
    SetFlag(VOF_READ_ONLY, read_only);
    if (m_hWnd) SetReadOnly(read_only);
}

void CMyEdit::SetParameter(generic_parameter* parameter)
{
    SetFlag(VOF_TOOLTIP, true);
    ParamWatcher::SetParameter(parameter);
    // A null parameter keeps the earlier datatype, and with it the default width.
    if (parameter) datatype_ = parameter->GetDatatype();
}

bool CMyEdit::OnReflectedCommand(vn::wnd::UINT code)
{
    if (code != vn::wnd::EN_CHANGE) return false;
    dirty_ = true;
    return true;
}

void CMyEdit::OnLButtonDown(vn::wnd::UINT, CPoint)
{
    Default();
    Activate();
}

void CMyEdit::OnChar(vn::wnd::UINT ch, vn::wnd::UINT repeat, vn::wnd::UINT flags)
{
    const int character = static_cast<int>(ch);
    // Tab and Enter move the focus on, which commits through the kill-focus handler.
    DefaultChar(character, static_cast<int>(repeat), static_cast<int>(flags));
    // Going on would set dirty_ again after the commit.
    if (character == kEnter || character == kTab) return;
    Default();
    dirty_ = true;
}

void CMyEdit::OnKillFocus(CWnd*)
{
    Default();
    // The focus may already have moved to another visual.
    if (FocusVisual == this) CWndOb::OnKillFocus();
    if (!dirty_) return;
    if (generic_parameter* parameter = GetParameter()) parameter->SetValueText(GetWindowText());
    dirty_ = false;
}

void CMyEdit::OnSetFocus(CWnd*)
{
    CVisualOb::SetFocus();
    Default();
    // Selects the whole text, so that typing replaces it.
    SetSel(0, -1);
}
