/*
 * Paints one line of text whose content arrives from three sides: a direct SetText, a rename
 * notification, or the watched parameter. They all end in SetText, which stores a copy and
 * repaints the label. Open settles the text colour before the first paint, and Draw then works
 * from the stored text, colours and alignment flags alone.
 */
#include "gui/CMyTextLabel.h"

#include "document/NotificationCodes.h"
#include "gui/SkinFontInfo.h"
#include "gui/SkinFontSelector.h"
#include "gui/WidgetSupport.h"
#include "parameters/generic_parameter.h"
#include "platform/gdi/CDC.h"

CMyTextLabel::CMyTextLabel(const CString& text, const CRect& rect, bool transparent) : text_(text)
{
    SetStyleFlag(kTransparent, transparent);
    SetRect(rect);
}

void CMyTextLabel::SetStyleFlag(std::uint32_t flag, bool on)
{
    style_flags_ = on ? style_flags_ | flag : style_flags_ & ~flag;
}

void CMyTextLabel::SetText(const CString& text)
{
    text_ = text;
    Invalidate(true);
}

void CMyTextLabel::SetTransparent(bool transparent)
{
    SetStyleFlag(kTransparent, transparent);
    Invalidate(true);
}

void CMyTextLabel::SetCentered(bool centred)
{
    SetStyleFlag(kCentred, centred);
    Invalidate(true);
}

void CMyTextLabel::SetRightAligned(bool right)
{
    SetStyleFlag(kRightAligned, right);
    Invalidate(true);
}

void CMyTextLabel::SetBkColor(vn::gdi::COLORREF colour)
{
    background_ = colour;
    Invalidate(true);
}

void CMyTextLabel::SetTextColor(vn::gdi::COLORREF colour)
{
    text_colour_ = colour;
    Invalidate(true);
}

void CMyTextLabel::OnNotify(Notifier* sender, int code, void* data)
{
    CPaintObject::OnNotify(sender, code, data);
    // The data pointer is read as a CString for this code alone; a null one leaves the text as it
    // is.
    if (code == NOTIFY_TEXT && data) SetText(*static_cast<const CString*>(data));
}

void CMyTextLabel::Open()
{
    // The style's colour overwrites the marker, so Draw can use text_colour_ without a further
    // lookup.
    if (text_colour_ == kStyleColour) text_colour_ = static_cast<vn::gdi::COLORREF>(WidgetStyle(*this, style_).colour);
    CPaintObject::Open();
}

CSize CMyTextLabel::Measure(int, int)
{
    const CSize size = StyleTextExtent(WidgetStyle(*this, style_), text_.IsEmpty() ? u" " : text_.view());
    StoreMeasuredSize(size);
    return size;
}

void CMyTextLabel::Draw(CDC& dc)
{
    SkinFontSelector selector(GetSkin(), dc, style_, -1);
    const vn::gdi::COLORREF old_background = dc.SetBkColor(background_);
    dc.SetTextColor(text_colour_);
    const CRect client = GetClientRect();
    int x = 0;
    // The alignment decides what x means: the middle, the right edge or the left edge of the text.
    // A client 100 wide gives 50, 100 or 0. Centring wins when both flags are set.
    if (style_flags_ & kCentred) {
        dc.SetTextAlign(vn::gdi::TA_CENTER);
        x = client.Width() / 2;
    } else if (style_flags_ & kRightAligned) {
        dc.SetTextAlign(vn::gdi::TA_RIGHT);
        x = client.Width();
    } else {
        dc.SetTextAlign(vn::gdi::TA_LEFT);
    }
    // ETO_OPAQUE fills the whole client rectangle with the background colour, not just the part
    // behind the text.
    const unsigned options =
        (style_flags_ & kTransparent) ? vn::gdi::ETO_CLIPPED : vn::gdi::ETO_OPAQUE | vn::gdi::ETO_CLIPPED;
    dc.ExtTextOut(x, 0, options, &client, text_);
    dc.SetBkColor(old_background);
    selector.Restore(dc);
}

void CMyTextLabel::OnParameterValue()
{
    if (generic_parameter* parameter = GetParameter()) SetText(parameter->GetDisplayText());
}
