/*
 * Sizes, aligns and stacks an edit box by a skin style looked up by name. Measuring and alignment
 * share one lookup, so both follow the current name.
 */
#include "gui/CMyEdit3.h"

#include "gui/SkinFontInfo.h"
#include "gui/WidgetSupport.h"
#include "platform/wnd/SystemMetrics.h"

namespace {

constexpr char16_t kProbe[] = u"8888.8";
constexpr int kMinimum = 4;

}  // namespace

CMyEdit3::~CMyEdit3()
{
    SetCloseOnFocusLoss(false);
    CWndOb::Close();
}

CSize CMyEdit3::Measure(int available_width, int available_height)
{
    CSize extent = StyleTextExtent(WidgetFontStyle(), kProbe);
    // With an edge of 2 pixels the height grows by 4.
    extent.cy += 2 * vn::wnd::GetSystemMetrics(vn::wnd::SM_CYEDGE);
    return SetMeasuredSize(available_width, available_height, extent.cx, extent.cy, kMinimum, kMinimum);
}

const SkinFontInfo& CMyEdit3::WidgetFontStyle()
{
    CString name = style_.GetValue();
    name.MakeLower();
    return WidgetStyle(*this, name);
}

vn::wnd::DWORD CMyEdit3::AlignmentStyle()
{
    const int bits = WidgetFontStyle().styleBits;
    // Centring wins if both bits are set; with neither the result is 0, which is left alignment.
    if (bits & kStyleCentred) return vn::wnd::ES_CENTER;
    if (bits & kStyleRight) return vn::wnd::ES_RIGHT;
    return 0;
}

void CMyEdit3::OnWindowMade()
{
    using namespace vn::wnd;
    vn::wnd::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}
