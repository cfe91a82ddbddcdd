/*
 * Turns mouse and space-bar events on a native push button into the values 1 and 0, written to the
 * watched parameter and to a feature control. Opening makes the window once, inside the parent's
 * window, and gives it the skin font; measuring uses the same style, so the size fits the caption.
 * The mouse and key handlers share one press routine and also hand their messages on to the native
 * button.
 */
#include "gui/CMyButton.h"

#include "gui/SkinFontInfo.h"
#include "gui/WidgetSupport.h"
#include "parameters/generic_parameter.h"

namespace {

constexpr CSize kEmptySize(20, 15);
constexpr CSize kCaptionPadding(8, 4);
const CString kStyle(u"control_edit");

}  // namespace

CMyButton::CMyButton(const CString& caption) : caption_(caption)
{
    for (const std::uint32_t flag : {VOF_CENTER_X, VOF_MENU_TO_PARENT, VOF_TOOLTIP, VOF_FOCUSABLE, VOF_PARENT_TOOLTIP})
        SetFlag(flag, true);
}

CMyButton::~CMyButton()
{
    // Closed in the destructor body, while font_ and the other members still exist.
    CWndOb::Close();
}

void CMyButton::Open()
{
    if (!m_hWnd) {
        CWnd* parent = WidgetParentWindow(*this);
        if (!parent) return;
        using namespace vn::wnd;
        if (!Create(caption_.view(), WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP | BS_PUSHBUTTON,
                    GetRectInWindow(), parent, 0))
            return;
        font_ = WidgetStyle(*this, kStyle).ShareFont();
        SetFont(font_.get(), false);
    }
    CVisualOb::Open();
}

CSize CMyButton::GetMinSize()
{
    if (caption_.IsEmpty()) return kEmptySize;
    // A caption measuring 30 x 13 gives 38 x 17.
    return StyleTextExtent(WidgetStyle(*this, kStyle), caption_.view()) + kCaptionPadding;
}

CSize CMyButton::Measure(int, int)
{
    const CSize size = GetMinSize();
    StoreMeasuredSize(size);
    return size;
}

bool CMyButton::GetFeature(int32_t index, FeatureInfo& info)
{
    if (index != 0) return false;
    info.name = CString(u"Position");
    info.datatype = DT_FLOAT;
    info.control = &position_;
    return true;
}

void CMyButton::Press(float value)
{
    // The parameter is optional; the Position feature follows even without one.
    if (generic_parameter* parameter = GetParameter()) parameter->SetNormalized(value);
    position_.SetValue(value);
}

void CMyButton::OnLButtonDown(vn::wnd::UINT, CPoint)
{
    Press(1.0f);
    Default();
}

void CMyButton::OnLButtonUp(vn::wnd::UINT, CPoint)
{
    Default();
    Press(0.0f);
}

void CMyButton::OnKeyDown(vn::wnd::UINT key, vn::wnd::UINT, vn::wnd::UINT)
{
    // A held key repeats its key-down message, so 1 may be written several times before the single
    // 0 on release.
    if (key == vn::wnd::VK_SPACE) Press(1.0f);
    Default();
}

void CMyButton::OnKeyUp(vn::wnd::UINT key, vn::wnd::UINT, vn::wnd::UINT)
{
    if (key != vn::wnd::VK_SPACE) {
        Default();
        return;
    }
    Press(0.0f);
    Default();
}

void CMyButton::OnChar(vn::wnd::UINT ch, vn::wnd::UINT repeat, vn::wnd::UINT flags)
{
    DefaultChar(static_cast<int>(ch), static_cast<int>(repeat), static_cast<int>(flags));
    Default();
}

void CMyButton::OnSetFocus(CWnd*)
{
    Default();
    Activate();
}
