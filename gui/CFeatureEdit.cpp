#include "gui/CFeatureEdit.h"

#include "gui/GuiState.h"
#include "gui/SkinFontInfo.h"

namespace {

constexpr int kDefaultChars = 6;
constexpr int kMargin = 1;
constexpr int kEnter = 13;
constexpr int kTab = 9;

}  // namespace

CFeatureEdit::CFeatureEdit()
{
    SetFlag(VOF_FOCUSABLE, true);
    SetFlag(VOF_FILL_X, true);
}

CFeatureEdit::~CFeatureEdit()
{
    // Closing must not delete this object again from the kill-focus handler.
    close_on_focus_loss_ = false;
    CWndOb::Close();
}

void CFeatureEdit::Open()
{
    if (!m_hWnd) {
        CWndOb* ancestor = FindWindowAncestor();
        CWnd* parent = ancestor ? ancestor->GetWnd() : nullptr;
        if (!parent || !parent->m_hWnd) return;
        using namespace vn::wnd;
        DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
        if (multiline_.GetValue()) style |= ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN;
        if (TestFlag(VOF_READ_ONLY)) style |= ES_READONLY;
        if (!Create(style | AlignmentStyle(), GetRectInWindow(), parent, 0)) return;
        font_ = WidgetFontStyle().ShareFont();
        SetFont(font_.get(), false);
        SetMargins(kMargin, kMargin);
        OnWindowMade();
    }
    CVisualOb::Open();
    OnFeatureUpdate(&text_);
    EnableToolTips(true);
}

CSize CFeatureEdit::GetMinSize()
{
    const int count = width_chars_ != -1 ? width_chars_ : kDefaultChars;
    const CSize character = WidgetFontStyle().GetCharSize();
    return CSize(count * character.cx + 2, character.cy);
}

void CFeatureEdit::OnFeatureUpdate(generic_control* control)
{
    if (control != &text_) return;
    if (m_hWnd) SetWindowText(text_.GetValue().view());
    dirty_ = false;
}

bool CFeatureEdit::OnReflectedCommand(vn::wnd::UINT code)
{
    if (code != vn::wnd::EN_CHANGE) return false;
    dirty_ = true;
    return true;
}

void CFeatureEdit::OnLButtonDown(vn::wnd::UINT, CPoint)
{
    Default();
    Activate();
}

void CFeatureEdit::OnChar(vn::wnd::UINT ch, vn::wnd::UINT repeat, vn::wnd::UINT flags)
{
    const int character = static_cast<int>(ch);
    if (character == kEnter && multiline_.GetValue()) {
        Default();
        dirty_ = true;
        return;
    }
    // Tab and Enter move the focus on: the kill-focus handler commits and,
    // for an in-place editor, deletes this object, so nothing of it may be
    // touched after them.
    DefaultChar(character, static_cast<int>(repeat), static_cast<int>(flags));
    if (character == kEnter || character == kTab) return;
    Default();
    dirty_ = true;
}

void CFeatureEdit::OnKillFocus(CWnd*)
{
    Default();
    // The focus may already have moved to another visual.
    if (FocusVisual == this) CWndOb::OnKillFocus();
    if (dirty_) {
        text_.SetValue(GetWindowText());
        dirty_ = false;
    }
    CVisualOb* parent = CVisualOb::GetParent();
    // Last: the parent deletes this object.
    if (close_on_focus_loss_ && IsOpen() && parent) parent->DeleteChild(this);
}

void CFeatureEdit::OnSetFocus(CWnd*)
{
    CVisualOb::SetFocus();
    Default();
    SetSel(0, -1);
}
