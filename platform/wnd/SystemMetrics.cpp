/*
 * Answers metric queries from a switch of fixed sizes, counts and flags; the two screen dimensions
 * are the values that can change. SetScreenSize stores them in variables that later
 * GetSystemMetrics calls read, and 1920 by 1080 holds until then.
 */
#include "platform/wnd/SystemMetrics.h"

namespace vn::wnd {
namespace {

constexpr UINT kDoubleClickMilliseconds = 500;
int g_screenWidth = 1920;
int g_screenHeight = 1080;

}  // namespace

int GetSystemMetrics(int index) noexcept
{
    switch (index) {
    case SM_CXSCREEN:
        return g_screenWidth;
    case SM_CYSCREEN:
        return g_screenHeight;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
        return 17;
    case SM_CYCAPTION:
        return 23;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return 3;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
        return 32;
    case SM_CYMENU:
        return 20;
    case SM_SWAPBUTTON:
        return 0;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
    case SM_CXDRAG:
    case SM_CYDRAG:
        return 4;
    case SM_CMOUSEBUTTONS:
        return 3;
    case SM_CXEDGE:
    case SM_CYEDGE:
        return 2;
    case SM_CXSMICON:
    case SM_CYSMICON:
        return 16;
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK:
        return 13;
    case SM_MOUSEWHEELPRESENT:
        return 1;
    default:
        return 0;
    }
}

void SetScreenSize(int width, int height) noexcept
{
    // The sides are taken separately, and zero or less keeps the old value: (1280, 0) on the
    // defaults gives 1280 by 1080.
    if (width > 0) g_screenWidth = width;
    if (height > 0) g_screenHeight = height;
}

UINT GetDoubleClickTime() noexcept
{
    return kDoubleClickMilliseconds;
}

}  // namespace vn::wnd
