#include "gui/vnm_gui_placeholder.h"

#include "platform/gdi/CDC.h"

namespace {

constexpr std::uint32_t kPlaceholderFlags = VOF_SIZABLE_X | VOF_FILL_X | VOF_SIZABLE_Y | VOF_FILL_Y;

}  // namespace

vnm_gui_placeholder::vnm_gui_placeholder()
{
    SetFlag(kPlaceholderFlags, true);
}

CSize vnm_gui_placeholder::Measure(int available_width, int available_height)
{
    // All four size arguments are kSide, so the offered room does not matter.
    return SetMeasuredSize(available_width, available_height, kSide, kSide, kSide, kSide);
}

void vnm_gui_placeholder::Draw(CDC& dc)
{
    CRect r = GetClientRect();
    CBrush brush(kColour);
    // Filled first, since the fill would cover the text.
    dc.FillRect(&r, &brush);
    dc.SetTextAlign(0);
    dc.DrawText(std::u16string_view(kText), &r, 0);
}
