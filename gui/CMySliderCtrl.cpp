/*
 * Ties a native track bar to a parameter in both directions: Open creates the window once and
 * places the thumb, OnParameterValue moves the thumb, and a scroll writes the value back.
 * Positions grow downwards while values grow upwards, so both directions subtract from the
 * maximum.
 */
#include "gui/CMySliderCtrl.h"

#include "gui/WidgetSupport.h"
#include "parameters/generic_parameter.h"

namespace {

constexpr int kTickStep = 10;

}  // namespace

CMySliderCtrl::CMySliderCtrl()
{
    SetFlag(VOF_CENTER_X, true);
}

CMySliderCtrl::~CMySliderCtrl()
{
    CWndOb::Close();
}

void CMySliderCtrl::Open()
{
    if (!m_hWnd) {
        CWnd* parent = WidgetParentWindow(*this);
        if (!parent) return;
        using namespace vn::wnd;
        // A failed creation returns before the visual opens, so a later Open can try again.
        if (!Create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | TBS_VERT | TBS_AUTOTICKS, GetRectInWindow(), parent, 0))
            return;
        SetTicFreq(kTickStep);
        SetRange(0, kRange, false);
    }
    CVisualOb::Open();
    OnParameterValue();
}

CSize CMySliderCtrl::Measure(int, int)
{
    const CSize size = GetMinSize();
    StoreMeasuredSize(size);
    return size;
}

void CMySliderCtrl::OnParameterValue()
{
    generic_parameter* parameter = GetParameter();
    if (!parameter || !m_hWnd) return;
    // The added 0.5 makes the cast round: 0.3 gives 100 - 30 + 0.5 = 70.5, so position 70, which a
    // scroll turns back into 0.3.
    SetPos(static_cast<int>(kRange - kRange * parameter->GetNormalized() + 0.5f));
}

bool CMySliderCtrl::OnReflectedScroll(vn::wnd::UINT message, vn::wnd::UINT, vn::wnd::UINT)
{
    if (message != vn::wnd::WM_VSCROLL) return false;
    if (generic_parameter* parameter = GetParameter())
        parameter->SetNormalized(static_cast<float>(GetRangeMax() - GetPos()) / kRange);
    return true;
}

void CMySliderCtrl::OnSetFocus(CWnd*)
{
    Default();
    Activate();
}
