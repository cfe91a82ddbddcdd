/*
 * Lets the image slide about inside a larger rectangle, with x_ and y_ (0..1) as its place.
 * GetFaceOrigin turns them into pixels, and the base class draws and hit-tests from that point.
 * MouseMove replaces the base class's drag and calls MoveTo, which writes the pins; their handlers
 * take in the value and repaint.
 */
#include "gui/CMyBmpCtrl3Joystick.h"

#include <algorithm>

#include "gui/FilmStripFace.h"
#include "gui/GuiState.h"
#include "registry/ModuleTypeFlags.h"

namespace {

// A flag bit that nothing in the panels reads; kept as the joystick carries it.
constexpr std::uint32_t kJoystickFlagBit = 0x80;
constexpr std::uint32_t kJoystickFlags = VOF_SIZABLE_X | VOF_FILL_X | VOF_SIZABLE_Y | VOF_FILL_Y | kJoystickFlagBit;

float Clamp01(float value)
{
    return value >= 0.0f ? std::min(value, 1.0f) : 0.0f;  // not a number counts as 0
}

}  // namespace

CMyBmpCtrl3Joystick::CMyBmpCtrl3Joystick()
{
    // The sizable flags also make the base class's LoadImage leave the rectangle as the layout set
    // it.
    SetFlag(kJoystickFlags, true);
    x_pin_.Register(this, PN_POSITION_X,
                    new GuiPinUpdateDelegate_A<CMyBmpCtrl3Joystick>(this, &CMyBmpCtrl3Joystick::OnPositionXPin));
    y_pin_.Register(this, PN_POSITION_Y,
                    new GuiPinUpdateDelegate_A<CMyBmpCtrl3Joystick>(this, &CMyBmpCtrl3Joystick::OnPositionYPin));
}

GuiModuleDescription* CMyBmpCtrl3Joystick::GetModuleInfo(GuiModuleDescription* out)
{
    out->id = "ImageJoystick";
    out->menuPath = u"Sub-Controls/Joystick Image2";
    out->flags = MI_PANEL_GUI | MI_STRUCTURE_VIEW;
    return out;
}

bool CMyBmpCtrl3Joystick::GetPinInfo(int index, PinDescription* out)
{
    if (!out) return false;
    switch (index) {
    case PN_FILENAME:
        // The base entry is filled in first and only its default text replaced, so the type and
        // file name flag stay the same as in the base table.
        if (!Image2PinInfo(index, out)) return false;
        out->default_text = u"joystick_knob";
        return true;
    case PN_POSITION_X:
        *out = {.name = u"Position X", .datatype = DT_FLOAT};
        return true;
    case PN_POSITION_Y:
        *out = {.name = u"Position Y", .datatype = DT_FLOAT};
        return true;
    default:
        return Image2PinInfo(index, out);
    }
}

CObject* CMyBmpCtrl3Joystick::CreateInstance(Module_Info*)
{
    return new CMyBmpCtrl3Joystick;
}

CSize CMyBmpCtrl3Joystick::Measure(int available_width, int available_height)
{
    LoadImage();
    const CSize cell = GetImage() ? GetImage()->GetCellSize() : kPlaceholderSize;
    return SetMeasuredSize(available_width, available_height, 2 * cell.cx, 2 * cell.cy, cell.cx, cell.cy);
}

CPoint CMyBmpCtrl3Joystick::GetFaceOrigin()
{
    const CAnimBitmap* image = GetImage();
    if (!image) return CPoint();
    const CSize cell = image->GetCellSize();
    const CRect r = GetClientRect();
    const CPoint padding = image->GetPaddingOrigin();
    // The spare room is scaled by the coordinate: a 100 pixel width, a 40 pixel cell and x_ 0.25
    // give 15 pixels. Y is turned round, so y_ 1 puts the cell at the top.
    return CPoint(padding.x + static_cast<int>(static_cast<float>(r.Width() - cell.cx) * x_),
                  padding.y + static_cast<int>((1.0f - y_) * static_cast<float>(r.Height() - cell.cy)));
}

void CMyBmpCtrl3Joystick::MoveTo(float x, float y)
{
    x = Clamp01(x);
    y = Clamp01(y);
    // Each axis is compared on its own, so a level drag leaves the Y pin untouched.
    if (x != x_) {
        x_ = x;
        x_pin_.SetValue(x);
        x_pin_.NotifyUpdate();
    }
    if (y != y_) {
        y_ = y;
        y_pin_.SetValue(y);
        y_pin_.NotifyUpdate();
    }
}

void CMyBmpCtrl3Joystick::MouseMove(unsigned flags, int x, int y)
{
    if (CaptureVisual != this) return;
    const CPoint last = FilmStripLastPoint;
    const float per_pixel = FineDragKeyDown(flags) ? kFineDragPerPixel : kDragPerPixel;
    // 20 pixels right and 10 down change x_ by 0.1 and y_ by -0.05.
    MoveTo(x_ + static_cast<float>(x - last.x) * per_pixel, y_ - static_cast<float>(y - last.y) * per_pixel);
    FilmStripLastPoint = CPoint(x, y);
}

void CMyBmpCtrl3Joystick::OnPositionXPin()
{
    if (x_pin_.IsConnected()) x_ = Clamp01(x_pin_.GetValue());
    // Forced, because moving the image leaves the base position the same and a plain call would
    // skip the repaint.
    CalcPosition(true);
}

void CMyBmpCtrl3Joystick::OnPositionYPin()
{
    if (y_pin_.IsConnected()) y_ = Clamp01(y_pin_.GetValue());
    CalcPosition(true);
}
