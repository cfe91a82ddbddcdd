/*
 * Keeps one value, 0..1, in step between a float pin, the mouse and keys, and the picture drawn.
 * Input handlers work out a new value and pass it to SetValueFromUser, which writes the pin; the
 * pin's handler then calls CalcPosition, which turns the value into the pixel position that Draw
 * and HitTestLocal use. LoadImage fetches the image when it is first needed, and the image's
 * settings decide how input, position and drawing behave. Drags measure from FilmStripLastPoint,
 * which is set on button down and moved on after each mouse move.
 */
#include "gui/CMyBmpCtrl3.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "document/EnumList.h"
#include "gui/ContextMenuBuilder.h"
#include "gui/FilmStripFace.h"
#include "gui/GuiState.h"
#include "gui/ImagePlaceholderBitmap.h"
#include "gui/SkinList.h"
#include "platform/gdi/CDC.h"
#include "platform/wnd/Messages.h"
#include "registry/ModuleTypeFlags.h"

namespace {

// A bit of the face flags that nothing in the panels reads; kept as the faces carry it.
constexpr std::uint32_t kFaceFlagBit = 0x8000;
constexpr std::uint32_t kImage2Flags = VOF_CENTER_X | VOF_PICK_REDRAW | VOF_TOOLTIP | VOF_PARENT_TOOLTIP | kFaceFlagBit;
constexpr float kRotarySmoothing = 0.9f;
constexpr float kRotaryPull = 0.1f;
constexpr float kRotaryPerStep = 0.01f;
constexpr float kRotaryFine = 0.1f;

constexpr PinDescription kImage2Pins[] = {
    {.name = u"Animation Position", .datatype = DT_FLOAT},
    {.name = u"Filename", .datatype = DT_STRING, .default_text = u"knob_sm", .enum_list = u"bmp", .flags = IO_FILENAME},
    {.name = u"Hint", .datatype = DT_STRING},
    {.name = u"Menu Items", .datatype = DT_STRING},
    {.name = u"Menu Selection", .datatype = DT_INT},
    {.name = u"Mouse Down", .direction = DR_OUT, .datatype = DT_BOOL, .flags = IO_PRIVATE},
    {.name = u"Mouse Down", .datatype = DT_BOOL},
    {.name = u"Frame Count", .datatype = DT_INT, .flags = IO_PRIVATE},
    {.name = u"Frame Count", .direction = DR_OUT, .datatype = DT_INT},
};
// Rows are looked up by Pin number, so their order must follow the enum; this check catches a
// wrong count but not two swapped rows.
static_assert(std::size(kImage2Pins) == CMyBmpCtrl3::kPinCount);

// 0..1; a value that is not a number counts as 0.
float Clamp01(float value)
{
    return value >= 0.0f ? std::min(value, 1.0f) : 0.0f;
}

bool IsArrowKey(int key)
{
    return key == vn::wnd::VK_UP || key == vn::wnd::VK_RIGHT || key == vn::wnd::VK_DOWN || key == vn::wnd::VK_LEFT;
}

bool IsDragResponse(int response)
{
    return response == kMouseVertical || response == kMouseHorizontal || response == kMouseRotary;
}

}  // namespace

bool Image2PinInfo(int index, PinDescription* out)
{
    // Derived faces pass on the indexes they don't handle, so a bad index ends here as false, with
    // out left untouched.
    if (index < 0 || index >= static_cast<int>(std::size(kImage2Pins)) || !out) return false;
    *out = kImage2Pins[index];
    return true;
}

CMyBmpCtrl3::CMyBmpCtrl3()
{
    SetFlag(kImage2Flags, true);
    position_pin_.Register(this, PN_ANIMATION_POSITION,
                           new GuiPinUpdateDelegate_A<CMyBmpCtrl3>(this, &CMyBmpCtrl3::OnPositionPin));
    filename_pin_.Register(this, PN_FILENAME,
                           new GuiPinUpdateDelegate_A<CMyBmpCtrl3>(this, &CMyBmpCtrl3::OnFilenamePin));
    // The pins from here on get no handler: they are read when needed or only written, so a new
    // hint or menu list takes effect the next time it is asked for.
    hint_pin_.Register(this, PN_HINT, nullptr);
    menu_items_pin_.Register(this, PN_MENU_ITEMS, nullptr);
    menu_selection_pin_.Register(this, PN_MENU_SELECTION, nullptr);
    mouse_down_out_.Register(this, PN_MOUSE_DOWN_OUT, nullptr);
    mouse_down_in_.Register(this, PN_MOUSE_DOWN_IN, nullptr);
    frame_count_in_.Register(this, PN_FRAME_COUNT_IN, nullptr);
    frame_count_out_.Register(this, PN_FRAME_COUNT_OUT, nullptr);
}

CMyBmpCtrl3::~CMyBmpCtrl3() = default;

GuiModuleDescription* CMyBmpCtrl3::GetModuleInfo(GuiModuleDescription* out)
{
    out->id = "Image2";
    out->menuPath = u"Sub-Controls/Image2";
    out->flags = MI_PANEL_GUI | MI_STRUCTURE_VIEW;
    return out;
}

bool CMyBmpCtrl3::GetPinInfo(int index, PinDescription* out)
{
    return Image2PinInfo(index, out);
}

CObject* CMyBmpCtrl3::CreateInstance(Module_Info*)
{
    return new CMyBmpCtrl3;
}

CString CMyBmpCtrl3::GetToolTipText()
{
    return hint_pin_.GetValue();
}

bool CMyBmpCtrl3::RespondsToMouse()
{
    // Open and OnFilenamePin turn a false result into VOF_NO_HIT, so a bar graph is display only
    // whatever its mouse response says.
    return image_ && image_->Settings().type != kAnimBarGraph && image_->Settings().mouse_response != kMouseNone;
}

void CMyBmpCtrl3::AddContextMenuItems(IContextMenuBuilder* builder, int x, int y)
{
    CPaintObject::AddContextMenuItems(builder, x, y);
    if (!builder) return;
    it_enum_list items(menu_items_pin_.GetValue());
    for (items.First(); !items.IsDone(); items.Next()) {
        const enum_entry& entry = *items.Current();
        // Widened before the addition so that a huge entry value can't overflow int ahead of the
        // range check. Value 998 gives 42299, the last id accepted; 999 and -1 are both skipped.
        const long long id = static_cast<long long>(kMenuCommandBase) + entry.value;
        if (id < kMenuCommandBase || id > kMenuCommandLast) continue;  // not a selection command
        builder->AddAutoItem(this, static_cast<int>(id), entry.text.GetString(), kMenuItemOrder, kMenuEntry);
    }
}

void CMyBmpCtrl3::OnContextMenuCommand(int id, int x, int y)
{
    if (id < kMenuCommandBase || id > kMenuCommandLast) {
        CPaintObject::OnContextMenuCommand(id, x, y);
        return;
    }
    // A pulse: the choice, then 0.
    menu_selection_pin_.SetValue(id - kMenuCommandBase);
    // Going back to 0 makes a second choice of the same entry a change again.
    menu_selection_pin_.SetValue(0);
}

void CMyBmpCtrl3::LoadImage()
{
    // A held image is never replaced here, so a caller that wants another file must reset image_
    // first. After a failed load image_ stays empty, and the next call tries again.
    if (image_) return;
    const CString name = filename_pin_.GetValue();
    if (!name.IsEmpty()) {
        if (SkinInfo* skin = GetSkin()) image_ = skin->GetBitmap(name, GetImageKind());
    }
    SetFrameCount(image_ ? image_->FrameCount() : 0);
    // A face that its layout sizes (the joystick) keeps the room it was given.
    if (TestFlag(VOF_SIZABLE_X | VOF_SIZABLE_Y)) return;
    const CSize size = image_ ? image_->GetCellSize() : kPlaceholderSize;
    // Only the size follows the image; the top left corner stays where it was.
    SetRect(CRect(GetRect().TopLeft(), size));
}

void CMyBmpCtrl3::SetFrameCount(int count)
{
    frame_count_in_.SetValue(count);
    frame_count_out_.SetValue(count, nullptr);
}

void CMyBmpCtrl3::SetMouseDown(bool down)
{
    mouse_down_out_.SetValue(down, nullptr);
    mouse_down_in_.SetValue(down);
}

void CMyBmpCtrl3::Open()
{
    // The image comes before the base class opens, so that the size and the hit flag are already
    // settled by then.
    LoadImage();
    if (image_) SetFlag(VOF_NO_HIT, !RespondsToMouse());
    CPaintObject::Open();
    // An unconnected pin leaves value_ as it stands instead of overwriting it with the pin's
    // content.
    if (position_pin_.IsConnected()) value_ = Clamp01(position_pin_.GetValue());
    // Forced, because a position still at 0 would otherwise count as unchanged and skip the
    // repaint.
    CalcPosition(true);
}

// Drawing, hit testing and rotary drags all measure from this point, so an override moves the
// three together.
CPoint CMyBmpCtrl3::GetFaceOrigin()
{
    return image_ ? image_->GetPaddingOrigin() : CPoint();
}

CSize CMyBmpCtrl3::FaceSize() const
{
    if (!image_) return kPlaceholderSize;
    return CSize(image_->Settings().frame_width, image_->Settings().frame_height);
}

// The unit of the result depends on the image type: a source row for a knob, a handle offset for a
// slider, a number of lit rows for a bar graph. Draw and HitTestLocal must read it the same way.
void CMyBmpCtrl3::CalcPosition(bool force_repaint)
{
    int position = 0;
    if (image_) {
        const AnimSettings& s = image_->Settings();
        const float v = value_;
        float raw = 0.0f;
        switch (s.type) {
        case kAnimSlider:
            // A vertical slider counts back from range_end because y grows downwards. With a range
            // of 10 to 110 and value 0.25 it gives 85, where a horizontal one gives 35.
            raw = s.mouse_response == kMouseVertical
                      ? static_cast<float>(s.range_end) - static_cast<float>(s.range_end - s.range_start) * v
                      : static_cast<float>(s.range_start) + static_cast<float>(s.range_end - s.range_start) * v;
            break;
        case kAnimKnob:
            // The frame number times the frame height is the frame's top row in the strip: frame 3
            // at height 40 starts at row 120.
            raw = static_cast<float>(FrameOfValue(std::max(0, s.last_frame), v) * s.frame_height);
            break;
        case kAnimBarGraph: {
            // Here range_end is the rows per segment and range_start an offset. With 10 segments,
            // range_end 4, range_start 2 and value 0.5, lit is floor(11 * 0.5 + 0.5) = 6 and raw
            // is 24 + 2 - 1 = 25.
            const float lit = std::floor(static_cast<float>(s.segment_count + 1) * v + 0.5f);
            raw = lit * static_cast<float>(s.range_end) + static_cast<float>(s.range_start) - 1.0f;
            break;
        }
        default:
            break;
        }
        // Rounds to the nearest pixel. A raw of -1, from a bar graph with nothing lit and
        // range_start 0, becomes -0.5 and is cut to 0.
        position = static_cast<int>(raw + 0.5f);
    }
    // Many close values share one frame, so small changes of the value cost no repaint.
    if (position == position_ && !force_repaint) return;
    position_ = position;
    if (IsOpen()) InvalidateRect(GetClientRect());
}

void CMyBmpCtrl3::OnPositionPin()
{
    if (position_pin_.IsConnected()) value_ = Clamp01(position_pin_.GetValue());
    // Before the face opens only the value is kept; Open works out the position from it.
    if (IsOpen()) CalcPosition();
}

void CMyBmpCtrl3::OnFilenamePin()
{
    // Must come before LoadImage, which returns at once while an image is held.
    image_.reset();
    position_ = 0;
    if (!IsOpen()) return;
    LoadImage();
    if (image_) {
        SetFlag(VOF_NO_HIT, !RespondsToMouse());
        CalcPosition();
    }
    // Outside the image check, so that the placeholder is painted when the new name yields no
    // image.
    Invalidate(true);
}

void CMyBmpCtrl3::SetValueFromUser(float value)
{
    value = Clamp01(value);
    if (value == value_) return;
    // Stored before the pin is written, so the handler run by NotifyUpdate finds the new value in
    // place. While the face is closed the value changes but the pin is not told.
    value_ = value;
    if (!IsOpen()) return;
    position_pin_.SetValue(value);
    position_pin_.NotifyUpdate();  // this face's own handler brings the position up to date
}

bool CMyBmpCtrl3::HitTestLocal(CPoint point)
{
    if (!GetClientRect().PtInRect(point)) return false;
    if (!image_) return true;
    const AnimSettings& s = image_->Settings();
    const CPoint origin = GetFaceOrigin();
    const int x = point.x - origin.x;
    const int y = point.y - origin.y;
    // The padding around the frame belongs to the control but does not count as a hit.
    if (x < 0 || y < 0 || x >= s.frame_width || y >= s.frame_height) return false;
    switch (s.type) {
    case kAnimSlider:
        return true;
    case kAnimKnob:
        // The strip is read at the row of the frame now shown, so the sensitive area follows the
        // picture. A mask pixel hits when above 0, a colour pixel when its top byte is not 0xFF.
        if (image_->GetKind() == kSkinMaskImage) return image_->GetMaskValue(x, y + position_) > 0;
        return (image_->GetPixel(x, y + position_) >> 24) != 0xFF;
    case kAnimBarGraph:
        // Tested against the first frame without position_, which is a count of rows here and not
        // a place in the strip.
        return image_->GetPixel(x, y) != 0;
    default:
        return false;
    }
}

CSize CMyBmpCtrl3::GetMinSize()
{
    // Loads the image itself so that a layout can get the right size before Open has run.
    LoadImage();
    return image_ ? image_->GetCellSize() : kPlaceholderSize;
}

CSize CMyBmpCtrl3::Measure(int, int)
{
    const CSize size = GetMinSize();
    StoreMeasuredSize(size);
    return size;
}

void CMyBmpCtrl3::DrawPlaceholder(CDC& dc)
{
    const CRect r = GetClientRect();
    CBrush frame(kPlaceholderFrame);
    dc.FrameRect(&r, &frame);
    DrawImagePlaceholderBitmap(dc, 0, 0);
}

void CMyBmpCtrl3::Draw(CDC& dc)
{
    if (!image_) {
        DrawPlaceholder(dc);
        return;
    }
    const AnimSettings& s = image_->Settings();
    const CPoint o = GetFaceOrigin();
    switch (s.type) {
    case kAnimKnob:
        image_->BlitGamma(dc, o.x, o.y, s.frame_width, s.frame_height, 0, position_);
        break;
    case kAnimBarGraph: {
        // Limited to the frame, since the segment arithmetic can give more rows than the frame
        // has.
        const int lit = std::clamp(position_, 0, s.frame_height);
        const int unlit = s.frame_height - lit;
        // The strip holds the lit picture first and the unlit one below it. At height 100 with 30
        // lit, the top 70 rows come from source row 100 on, and the bottom 30 from rows 70 to 99
        // of the lit frame.
        image_->BlitGamma(dc, o.x, o.y, s.frame_width, unlit, 0, s.frame_height);
        image_->BlitGamma(dc, o.x, o.y + unlit, s.frame_width, lit, 0, unlit);
        break;
    }
    case kAnimSlider:
        DrawSliderFace(dc, *image_, o, position_);
        break;
    default:
        break;
    }
}

void CMyBmpCtrl3::LButtonDown(unsigned flags, int x, int y)
{
    // Reported before the image and read-only checks, so the pins also show presses that change no
    // value.
    SetMouseDown(true);
    FilmStripLastPoint = CPoint(x, y);
    if (image_ && !TestFlag(VOF_READ_ONLY)) {
        SetCapture();
        const AnimSettings& s = image_->Settings();
        switch (s.mouse_response) {
        case kMouseClick:
            SetValueFromUser(value_ == 0.0f ? 1.0f : 0.0f);
            break;
        case kMouseStep: {
            if (s.last_frame < 1) break;
            const int shown = FrameOfValue(s.last_frame, value_);
            float next = value_;
            // Several value steps can show the same frame, so it steps on until the picture
            // changes. The bound ends the loop when no step gives another frame.
            for (int i = 0; i <= s.last_frame; ++i) {
                next = NextStepValue(s.last_frame, next);
                if (FrameOfValue(s.last_frame, next) != shown) break;
            }
            SetValueFromUser(next);
            break;
        }
        case kMouseVertical:
        case kMouseHorizontal:
        case kMouseRotary:
            // Starts each drag neutral, so the turning or straight motion of the previous drag has
            // no say in this one.
            smoother_ = 0.0f;
            break;
        default:
            break;
        }
    }
    DefaultLButtonDown(flags, x, y);
}

void CMyBmpCtrl3::DragValue(unsigned flags, int x, int y)
{
    if (!image_) return;
    const CPoint last = FilmStripLastPoint;
    const float dx = static_cast<float>(x - last.x);
    const float dy = static_cast<float>(y - last.y);
    const bool fine = FineDragKeyDown(flags);
    const float per_pixel = fine ? kFineDragPerPixel : kDragPerPixel;
    switch (image_->Settings().mouse_response) {
    case kMouseVertical:
        // Moving up makes dy negative and so raises the value: 40 pixels up add 0.2, or 0.04 with
        // the fine key.
        SetValueFromUser(value_ - dy * per_pixel);
        break;
    case kMouseHorizontal:
        SetValueFromUser(value_ + dx * per_pixel);
        break;
    case kMouseRotary: {
        const CPoint o = GetFaceOrigin();
        const RotaryMotion m =
            MeasureRotaryMotion(FaceSize(), CPoint(x - o.x, y - o.y), CPoint(last.x - o.x, last.y - o.y));
        // A running vote between turning and straight motion that stays within -1..1. Three
        // turning moves give 0.1, 0.19 and 0.271; after a long turn near 1 it takes seven straight
        // moves to drop below 0, so one stray move does not switch the mode.
        smoother_ = smoother_ * kRotarySmoothing + (m.turning ? kRotaryPull : -kRotaryPull);
        // While the vote is above 0 the angle drives the value, otherwise the upward movement
        // does: 5 pixels up add 0.05, or 0.005 with the fine key.
        float change = (smoother_ > 0.0f ? m.angle : -dy) * kRotaryPerStep;
        if (fine) change *= kRotaryFine;
        SetValueFromUser(value_ + change);
        break;
    }
    default:
        break;
    }
}

void CMyBmpCtrl3::MouseMove(unsigned flags, int x, int y)
{
    if (CaptureVisual != this) return;
    DragValue(flags, x, y);
    // Moved on even when the value is stuck at an end, so that turning back acts at once without
    // first covering the overshoot.
    FilmStripLastPoint = CPoint(x, y);
}

void CMyBmpCtrl3::LButtonUp(unsigned flags, int x, int y)
{
    if (CaptureVisual == this) {
        ReleaseCapture();
        // Without the latch a click face is momentary: the press sets it and the release returns
        // it to 0.
        if (image_ && image_->Settings().mouse_response == kMouseClick && !latch_) SetValueFromUser(0.0f);
    }
    // Also after a press that took no capture (no image), so that "Mouse Down" never sticks.
    if (mouse_down_out_.GetValue()) SetMouseDown(false);
    DefaultLButtonUp(flags, x, y);
}

void CMyBmpCtrl3::KeyDown(int key, int repeat, int flags)
{
    if (image_) {
        const int response = image_->Settings().mouse_response;
        if (IsDragResponse(response) && IsArrowKey(key)) {
            const bool up = key == vn::wnd::VK_UP || key == vn::wnd::VK_RIGHT;
            // Up and right add 0.01, down and left take it away; SetValueFromUser stops at the
            // ends.
            SetValueFromUser(value_ + (up ? kKeyStep : -kKeyStep));
            return;
        }
        if (response == kMouseClick && key == vn::wnd::VK_SPACE) {
            // A momentary face asks for 1 each time, so key repeats change nothing until KeyUp
            // returns it to 0. A latched face goes back to 0 if it was on.
            SetValueFromUser(latch_ && value_ != 0.0f ? 0.0f : 1.0f);
            return;
        }
    }
    CPaintObject::KeyDown(key, repeat, flags);
}

void CMyBmpCtrl3::KeyUp(int key, int repeat, int flags)
{
    if (image_ && image_->Settings().mouse_response == kMouseClick && key == vn::wnd::VK_SPACE) {
        if (!latch_) SetValueFromUser(0.0f);
        return;
    }
    CPaintObject::KeyUp(key, repeat, flags);
}
