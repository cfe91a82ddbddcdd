/*
 * Turns a parameter value into a position in a film strip, and mouse or key input back into a
 * value. Values from the mapper are stored and the position is worked out again; user input is
 * clamped, stored and sent to the mapper, or applied directly when there is none. Drawing uses
 * only the stored position, whose meaning depends on the image type: a source offset for knobs, a
 * pixel place for sliders, a lit height for bar graphs. Drags work from the last mouse point,
 * which is shared between faces.
 */
#include "gui/CMyBmpCtrl.h"

#include <algorithm>
#include <cmath>

#include "gui/FilmStripFace.h"
#include "gui/GuiState.h"
#include "gui/SkinList.h"
#include "platform/gdi/CDC.h"
#include "platform/wnd/Messages.h"

namespace {

// A bit of the face flags that nothing in the panels reads; kept as the faces carry it.
constexpr std::uint32_t kFaceFlagBit = 0x8000;
constexpr std::uint32_t kFaceFlags =
    VOF_CENTER_X | VOF_MENU_TO_PARENT | VOF_TOOLTIP | VOF_PARENT_TOOLTIP | kFaceFlagBit;
constexpr float kRotarySmoothing = 0.75f;
constexpr float kRotaryPull = 0.25f;
constexpr float kRotaryFine = 0.1f;

float ClampScale(float value, float high)
{
    return value >= 0.0f ? std::min(value, high) : 0.0f;  // not a number counts as 0
}

}  // namespace

CMyBmpCtrl::CMyBmpCtrl(const CString& image_name, std::unique_ptr<control_mapper_bmc> mapper)
    : image_name_(image_name), mapper_(std::move(mapper))
{
    SetFlag(kFaceFlags, true);
    if (!mapper_) return;
    mapper_->SetControl(this);
    // The mapper showed its parameter before it knew this face.
    value_ = ClampScale(mapper_->GetValue() * kFullScale, kFullScale);
}

CMyBmpCtrl::~CMyBmpCtrl()
{
    // Runs before the members are destroyed, so the mapper is unlinked while both objects still
    // exist.
    if (mapper_) mapper_->SetControl(nullptr);
}

CString CMyBmpCtrl::GetToolTipText()
{
    CString hint;
    if (mapper_) mapper_->GetHint(hint);
    return hint;
}

bool CMyBmpCtrl::RespondsToMouse()
{
    LoadImage();
    // Without an image there is no mouse response to ask for, and the face counts as responding.
    if (!image_) return true;
    return image_->Settings().type != kAnimBarGraph && image_->Settings().mouse_response != kMouseNone;
}

void CMyBmpCtrl::OnContextMenuCommand(int id, int x, int y)
{
    if (mapper_) {
        mapper_->OnContextMenuCommand(id, GetViewMask());
        return;
    }
    CPaintObject::OnContextMenuCommand(id, x, y);
}

void CMyBmpCtrl::LoadImage()
{
    // Loaded on first need, since sizes and mouse tests can be asked for before Open. A failed
    // load is tried again at the next call.
    if (image_ || image_name_.IsEmpty()) return;
    if (SkinInfo* skin = GetSkin()) image_ = skin->GetBitmap(image_name_, kSkinColourImage);
}

void CMyBmpCtrl::Open()
{
    LoadImage();
    if (!image_) return;
    if (mapper_) value_ = ClampScale(mapper_->GetValue() * kFullScale, kFullScale);
    CPaintObject::Open();
    CalcPosition();
    // CalcPosition repaints only when the position changes, so a face opening at its old position
    // needs this.
    InvalidateRect(GetClientRect());
}

CSize CMyBmpCtrl::GetMinSize()
{
    LoadImage();
    return image_ ? image_->GetCellSize() : kNoImageSize;
}

CSize CMyBmpCtrl::Measure(int, int)
{
    const CSize size = GetMinSize();
    StoreMeasuredSize(size);
    return size;
}

void CMyBmpCtrl::SetKnobMapping(int steps, float offset, float scale)
{
    steps_ = steps;
    offset_ = offset;
    scale_ = scale;
    if (IsOpen()) CalcPosition();
}

// The caller must have checked image_. Without a scale the value picks the nearest frame: value 50
// with last frame 63 gives (50 * 63 + 50) / 100 = 32.
int CMyBmpCtrl::KnobFrame() const
{
    const int last = std::max(0, image_->Settings().last_frame);
    if (scale_ == 0.0f) {
        const int p = static_cast<int>(ClampScale(value_ + 0.5f, kFullScale));
        return (p * last + 50) / 100;
    }
    float w = mapper_ ? mapper_->GetValue() : GetValue();
    const float n = static_cast<float>(steps_);
    // Snaps to one of the steps: with 3 steps, 0.5 gives floor(1.49) / 2 = 0.5. The small amount
    // taken off keeps 1.0 in the last step, at 2 / 2 instead of 3 / 2.
    w = steps_ >= 2 ? std::floor((n - 0.00001f) * w) / (n - 1.0f) : 0.0f;
    w = scale_ * w + offset_;
    // Angles are in turns and wrap round: offset 0.625 plus scale 0.75 at full value is 1.375,
    // which becomes 0.375. A result that rounds past the last frame is the full turn, so frame 0
    // is shown.
    if (w < 0.0f)
        w += 1.0f;
    else if (w > 1.0f)
        w -= 1.0f;
    w = ClampScale(w, 1.0f);
    const int frame = static_cast<int>(static_cast<float>(last + 1) * w + 0.5f);
    return frame > last ? 0 : frame;
}

void CMyBmpCtrl::CalcPosition()
{
    int position = 0;
    if (image_) {
        const AnimSettings& s = image_->Settings();
        const float p = static_cast<float>(static_cast<int>(ClampScale(value_ + 0.5f, kFullScale)));
        const float span = static_cast<float>(s.range_end - s.range_start);
        switch (s.type) {
        // For a range of 10 to 110 and value 25, a horizontal slider stands at 35 and a vertical
        // one at 85, since y grows downwards.
        case kAnimSlider:
            position = s.mouse_response == kMouseVertical
                           ? static_cast<int>(static_cast<float>(s.range_end) - span * p * 0.01f)
                           : static_cast<int>(span * p * 0.01f + static_cast<float>(s.range_start));
            break;
        case kAnimKnob:
            position = KnobFrame() * s.frame_height;
            break;
        case kAnimBarGraph: {
            // Here range_end is the height of one segment and range_start an offset: 10 segments
            // at value 0.5 light 5, and with 4 and 2 the position is 5 * 4 + 2 - 1 = 21.
            const int lit = static_cast<int>(static_cast<float>(s.segment_count + 1) * GetValue());
            position = lit * s.range_end + s.range_start - 1;
            break;
        }
        default:
            break;
        }
    }
    if (position == position_) return;
    position_ = position;
    if (IsOpen()) InvalidateRect(GetClientRect());
}

void CMyBmpCtrl::SetValue(float value)
{
    // Must not return early on an equal value: SetValueFromUser has already stored it before the
    // mapper calls back, and the position still has to follow.
    value_ = ClampScale(value * kFullScale, kFullScale);
    if (IsOpen()) CalcPosition();
}

void CMyBmpCtrl::SetValueFromUser(float value)
{
    value = ClampScale(value, kFullScale);
    if (value == value_) return;
    value_ = value;
    if (!IsOpen()) return;
    if (mapper_)
        mapper_->SetValue(GetValue());
    else
        CalcPosition();
}

void CMyBmpCtrl::Draw(CDC& dc)
{
    if (!image_ || !IsOpen()) return;
    const AnimSettings& s = image_->Settings();
    const CPoint o = image_->GetPaddingOrigin();
    switch (s.type) {
    case kAnimKnob:
        image_->Blit(dc, o.x, o.y, s.frame_width, s.frame_height, 0, position_);
        break;
    case kAnimBarGraph: {
        // The position can be -1 when nothing is lit, hence the clamp. The bar fills from the
        // bottom: with height 100 and 21 lit, the upper 79 rows come from the second frame and the
        // lower 21 from the first.
        const int lit = std::clamp(position_, 0, s.frame_height);
        const int unlit = s.frame_height - lit;
        image_->Blit(dc, o.x, o.y, s.frame_width, unlit, 0, s.frame_height);
        image_->Blit(dc, o.x, o.y + unlit, s.frame_width, lit, 0, unlit);
        break;
    }
    case kAnimSlider:
        DrawSliderFace(dc, *image_, o, position_);
        break;
    default:
        break;
    }
}

void CMyBmpCtrl::LButtonDown(unsigned flags, int x, int y)
{
    FilmStripLastPoint = CPoint(x, y);
    if (image_ && !TestFlag(VOF_READ_ONLY)) {
        SetCapture();
        const AnimSettings& s = image_->Settings();
        switch (s.mouse_response) {
        case kMouseClick:
            SetValueFromUser(latch_ && value_ != 0.0f ? 0.0f : kFullScale);
            break;
        case kMouseStep: {
            if (s.last_frame < 1) break;
            const float start = GetValue();
            const int shown = FrameOfValue(s.last_frame, start);
            float next = start;
            // One step may still show the same frame, so it goes on until the picture changes. The
            // loop ends when the value comes back to the start, and after last_frame + 1 steps at
            // the latest.
            for (int i = 0; i <= s.last_frame; ++i) {
                next = NextStepValue(s.last_frame, next);
                if (FrameOfValue(s.last_frame, next) != shown || next == start) break;
            }
            SetValueFromUser(next * kFullScale);
            break;
        }
        case kMouseVertical:
        case kMouseHorizontal:
        case kMouseRotary:
            smoother_ = 0.0f;
            break;
        default:
            break;
        }
    }
    DefaultLButtonDown(flags, x, y);
}

void CMyBmpCtrl::DragValue(unsigned flags, int x, int y)
{
    if (!image_) return;
    const CPoint last = FilmStripLastPoint;
    const float dx = static_cast<float>(x - last.x);
    const float dy = static_cast<float>(y - last.y);
    const bool fine = FineDragKeyDown(flags);
    const float per_pixel = fine ? kFineDragPerPixel : kDragPerPixel;
    const AnimSettings& s = image_->Settings();
    switch (s.mouse_response) {
    case kMouseVertical:
        SetValueFromUser(value_ - dy * per_pixel);
        break;
    case kMouseHorizontal:
        SetValueFromUser(value_ + dx * per_pixel);
        break;
    case kMouseRotary: {
        const CPoint o = image_->GetPaddingOrigin();
        const CSize face(s.frame_width, s.frame_height);
        const RotaryMotion m = MeasureRotaryMotion(face, CPoint(x - o.x, y - o.y), CPoint(last.x - o.x, last.y - o.y));
        // A running vote between turning and straight dragging, kept within -1 and 1. From 1,
        // straight moves give 0.5, 0.125 and -0.16, so the third switches to vertical dragging and
        // a single odd move does not make the value jump.
        smoother_ = smoother_ * kRotarySmoothing + (m.turning ? kRotaryPull : -kRotaryPull);
        const float change = smoother_ > 0.0f ? m.angle : -dy * (fine ? kRotaryFine : 1.0f);
        SetValueFromUser(value_ + change);
        break;
    }
    default:
        break;
    }
}

void CMyBmpCtrl::MouseMove(unsigned flags, int x, int y)
{
    if (CaptureVisual != this) return;
    DragValue(flags, x, y);
    // Stored after the drag, which needs the previous point to get the distance of this move.
    FilmStripLastPoint = CPoint(x, y);
}

void CMyBmpCtrl::LButtonUp(unsigned flags, int x, int y)
{
    if (CaptureVisual == this) {
        ReleaseCapture();
        // A switch without latch is on only while held, so letting go sets it back to 0. A press
        // that took no capture changes nothing here.
        if (image_ && image_->Settings().mouse_response == kMouseClick && !latch_) SetValueFromUser(0.0f);
    }
    DefaultLButtonUp(flags, x, y);
}

void CMyBmpCtrl::KeyDown(int key, int repeat, int flags)
{
    if (image_) {
        const int response = image_->Settings().mouse_response;
        const bool drag = response == kMouseVertical || response == kMouseHorizontal || response == kMouseRotary;
        if (drag && (key == vn::wnd::VK_UP || key == vn::wnd::VK_RIGHT)) {
            SetValueFromUser(value_ + kKeyStep);
            return;
        }
        if (drag && (key == vn::wnd::VK_DOWN || key == vn::wnd::VK_LEFT)) {
            SetValueFromUser(value_ - kKeyStep);
            return;
        }
        if (response == kMouseClick && key == vn::wnd::VK_SPACE) {
            SetValueFromUser(latch_ && value_ != 0.0f ? 0.0f : kFullScale);
            return;
        }
    }
    CPaintObject::KeyDown(key, repeat, flags);
}

void CMyBmpCtrl::KeyUp(int key, int repeat, int flags)
{
    if (image_ && image_->Settings().mouse_response == kMouseClick && key == vn::wnd::VK_SPACE) {
        // A latched switch keeps its value, but the key still counts as handled and does not reach
        // the base.
        if (!latch_) SetValueFromUser(0.0f);
        return;
    }
    CPaintObject::KeyUp(key, repeat, flags);
}
