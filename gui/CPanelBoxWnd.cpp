/*
 * Draws a titled frame from one skin image, cut into corners, line ends and line middles that are
 * laid around the client rectangle. Open fetches the image into frame_, and HitTestLocal and Draw
 * both give up while it is null. Both also work from MeasureLines and a quarter of the title's
 * character height, so the band that takes the mouse follows the painted line. The title is read
 * from the text pin during Draw, which is why a pin update needs no more than a repaint.
 */
#include "gui/CPanelBoxWnd.h"

#include <algorithm>

#include "document/NotificationCodes.h"
#include "gui/SkinList.h"
#include "platform/gdi/CDC.h"
#include "registry/ModuleTypeFlags.h"

namespace {

constexpr std::uint32_t kBoxFlags =
    VOF_SIZABLE_X | VOF_FILL_X | VOF_SIZABLE_Y | VOF_OWNED | VOF_PICK_REDRAW | VOF_FILL_Y;
constexpr const char16_t* kFrameImage = u"lines";
constexpr const char16_t* kTitleStyle = u"panel_group";

constexpr PinDescription kBoxPins[] = {
    {.name = u"Text", .datatype = DT_STRING, .default_text = u"Group"},
};

// The measures of the frame image.
struct Lines {
    int fw;  // corner square
    int fh;
    int t;  // line thickness
    int m;  // line-end length
};

Lines MeasureLines(const CAnimBitmap& image)
{
    const AnimSettings& s = image.Settings();
    return {s.frame_width, s.frame_height, image.Width() - s.frame_width, s.segment_count};
}

}  // namespace

CPanelBoxWnd::CPanelBoxWnd()
{
    SetFlag(kBoxFlags, true);
    text_pin_.Register(this, PN_TEXT, new GuiPinUpdateDelegate_A<CPanelBoxWnd>(this, &CPanelBoxWnd::OnTextPin));
}

CPanelBoxWnd::~CPanelBoxWnd() = default;

GuiModuleDescription* CPanelBoxWnd::GetModuleInfo(GuiModuleDescription* out)
{
    out->id = "Panel Group2";
    out->menuPath = u"Controls/Panel Group2";
    out->flags = MI_PANEL_GUI;
    return out;
}

bool CPanelBoxWnd::GetPinInfo(int index, PinDescription* out)
{
    if (index != PN_TEXT || !out) return false;
    *out = kBoxPins[PN_TEXT];
    return true;
}

CObject* CPanelBoxWnd::CreateInstance(Module_Info*)
{
    return new CPanelBoxWnd;
}

void CPanelBoxWnd::OnNotify(Notifier* sender, int code, void* data)
{
    if (code == NOTIFY_TEXT) {
        Invalidate(true);
        return;
    }
    CPaintObject::OnNotify(sender, code, data);
}

void CPanelBoxWnd::OnTextPin()
{
    Invalidate(true);
}

int CPanelBoxWnd::TitleCharHeight()
{
    SkinInfo* skin = GetSkin();
    // Without a skin the height is 0, which also removes the downward shift of the top line.
    return skin ? skin->GetFontInfo(CString(kTitleStyle)).GetCharSize().cy : 0;
}

CSize CPanelBoxWnd::Measure(int available_width, int available_height)
{
    return SetMeasuredSize(available_width, available_height, kMaxSize.cx, kMaxSize.cy, kMinSize.cx, kMinSize.cy);
}

void CPanelBoxWnd::Open()
{
    SkinInfo* skin = GetSkin();
    frame_ = skin ? skin->GetBitmap(CString(kFrameImage), kSkinColourImage) : SharedRef<CAnimBitmap>();
    // The base class opens the object, so skipping it on a missing image is what keeps the group
    // closed.
    if (frame_) CPaintObject::Open();
}

bool CPanelBoxWnd::HitTestLocal(CPoint point)
{
    const CRect c = GetClientRect();
    if (!frame_ || !IsOpen() || !c.PtInRect(point)) return false;
    const Lines l = MeasureLines(*frame_);
    const int d4 = TitleCharHeight() / 4;
    CRect inner = c;
    // Deflating by an extra d4 and then shifting down by d4 moves the top edge twice and leaves
    // the bottom edge alone. For a 100 by 60 client, t 2 and character height 12, the inside is x
    // 6 to 94 and y 12 to 54: a band 12 deep at the top and 6 elsewhere.
    inner.DeflateRect(l.t + kHitBand, l.t + kHitBand + d4);
    inner.OffsetRect(0, d4);
    return !inner.PtInRect(point);
}

void CPanelBoxWnd::Draw(CDC& dc)
{
    if (!frame_) return;
    const CAnimBitmap& image = *frame_;
    const Lines l = MeasureLines(image);
    if (l.t <= 0) return;
    const int d = TitleCharHeight();
    CRect r = GetClientRect();
    // The same shift as in HitTestLocal puts the top line behind the middle of the title, whose
    // text starts at y 0. With t 2 and height 12 the line starts at y 7.
    r.DeflateRect(l.t / 2, l.t / 2 + d / 4);
    r.OffsetRect(0, d / 4);
    const int hw = l.fw / 2;
    const int hh = l.fh / 2;
    // The corners are the quarters of the square. The + 1 steps over the middle column and row of
    // an odd size: for 13, the halves are 0 to 5 and 7 to 12.
    image.Blit(dc, r.left, r.top, hw, hh, 0, 0);
    image.Blit(dc, r.right - hw, r.top, hw, hh, hw + 1, 0);
    image.Blit(dc, r.left, r.bottom - hh, hw, hh, 0, hh + 1);
    image.Blit(dc, r.right - hw, r.bottom - hh, hw, hh, hw + 1, hh + 1);
    const int x0 = r.left + hw;
    const int x1 = r.right - hw;
    int x = x0;
    const CString title = text_pin_.GetValue();
    if (!title.IsEmpty()) {
        // The line breaks for the title: a right-hand end piece, a gap of m, the text, another gap
        // of m, then a left-hand end piece. With x0 10, m 4 and a title 40 wide, the pieces start
        // at 10, 18 and 62, and the line goes on from 66.
        image.Blit(dc, x0, r.top, l.m, l.t, l.fw - l.m, l.fh);
        const int title_x = r.left + 2 * l.m + hw;
        int title_width = 0;
        if (SkinInfo* skin = GetSkin()) {
            const SkinFontInfo& style = skin->GetFontInfo(CString(kTitleStyle));
            CFont* old_font = style.GetFont() ? dc.SelectObject(style.GetFont()) : nullptr;
            dc.SetTextColor(static_cast<vn::gdi::COLORREF>(style.colour));
            dc.SetBkMode(vn::gdi::TRANSPARENT);
            dc.TextOut(title_x, 0, title);
            title_width = dc.GetTextExtent(title).cx;
            if (old_font) dc.SelectObject(old_font);
        }
        x = title_x + title_width + l.m;
        // A title too long for the frame would push this piece past the right corner, so it is
        // held at x1 - m; x is then beyond x1 and the top line gets no middle tiles.
        image.Blit(dc, std::min(x1 - l.m, x), r.top, l.m, l.t, 0, l.fh);
        x += l.m;
    }
    // Pieces repeat the middle of a line; a skin whose line ends leave no
    // middle draws only corners and ends.
    const int across = l.fw - 2 * l.m;
    if (across > 0) {
        for (; x < x1; x += across) image.Blit(dc, x, r.top, std::min(across, x1 - x), l.t, l.m, l.fh);
        for (int bx = x0; bx < x1; bx += across)
            image.Blit(dc, bx, r.bottom - l.t, std::min(across, x1 - bx), l.t, l.m, l.fh);
    }
    const int down = l.fh - 2 * l.m;
    if (down > 0) {
        for (int y = r.top + hh; y < r.bottom - hh; y += down) {
            // The last tile is trimmed so that it doesn't run into the bottom corner.
            const int h = std::min(down, (r.bottom - hh) - y);
            image.Blit(dc, r.right - l.t, y, l.t, h, l.fw, l.m);
            image.Blit(dc, r.left, y, l.t, h, l.fw, l.m);
        }
    }
}
