/*
 * Holds the arithmetic and drawing shared by controls whose face is an image: value to frame,
 * stepping, measuring a rotary drag and painting a slider.
 */
#include "gui/FilmStripFace.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "gui/CAnimBitmap.h"
#include "platform/wnd/Input.h"
#include "platform/wnd/Messages.h"

int FrameOfValue(int last_frame, float value)
{
    // Rounds to the nearest frame: last frame 10 and value 0.26 give floor(3.1) = 3. The value is
    // not clamped.
    return static_cast<int>(std::floor(static_cast<float>(last_frame) * value + 0.5f));
}

float NextStepValue(int last_frame, float value)
{
    // Also keeps the division below from dividing by zero.
    if (last_frame < 1) return value;
    int next = FrameOfValue(last_frame, value) + 1;
    if (next > last_frame) next = 0;
    return static_cast<float>(next) / static_cast<float>(last_frame);
}

bool FineDragKeyDown(unsigned mouse_flags)
{
    return (mouse_flags & vn::wnd::MK_CONTROL) != 0 || vn::wnd::GetKeyState(vn::wnd::VK_CONTROL) < 0;
}

RotaryMotion MeasureRotaryMotion(CSize face, CPoint now, CPoint last)
{
    constexpr float kPi = std::numbers::pi_v<float>;
    constexpr float kAngleGain = 20.0f;
    constexpr float kNearCentre = 10.0f;  // pixels left or right of the centre where up/down wins
    const float cx = static_cast<float>(face.cx) / 2.0f;
    const float cy = static_cast<float>(face.cy) / 2.0f;
    const float px = static_cast<float>(now.x) - cx;
    const float py = static_cast<float>(now.y) - cy;
    const float qx = static_cast<float>(last.x) - cx;
    const float qy = static_cast<float>(last.y) - cy;
    const int extent = face.cx + face.cy;
    const float r =
        extent > 0 ? std::min(1.0f, 2.0f * (std::fabs(px) + std::fabs(py)) / static_cast<float>(extent)) : 1.0f;
    // The difference jumps where atan2 changes sign: from 3.1 to -3.1 it is -6.2, which the
    // correction turns into about 0.08.
    float a = std::atan2(py, px) - std::atan2(qy, qx);
    if (a > kPi)
        a -= 2.0f * kPi;
    else if (a < -kPi)
        a += 2.0f * kPi;
    a *= r * kAngleGain;
    // Weight of up/down movement: 1 at the centre, 0.6 at 4 pixels, 0 from 10 pixels on.
    const float f = std::max(0.0f, 1.0f - std::min(std::fabs(px), kNearCentre) / kNearCentre);
    const float dy = static_cast<float>(now.y - last.y);
    return {a, std::fabs(a) > std::fabs(dy * f)};
}

void DrawSliderFace(CDC& dc, const CAnimBitmap& image, CPoint origin, int position)
{
    const AnimSettings& s = image.Settings();
    image.Blit(dc, origin.x, origin.y, s.frame_width, s.frame_height, 0, 0);
    const CRect& handle = s.handle_rect;
    int along = position;
    int cut = 0;  // rows or columns of the handle beyond the face's edge
    if (along < 0) {
        // At position -3 the handle is drawn at 0 without its first 3 rows or columns, so it seems
        // to slide under the edge.
        cut = -along;
        along = 0;
    }
    if (s.mouse_response == kMouseVertical) {
        const int x = origin.x + (s.frame_width - handle.Width()) / 2;
        image.Blit(dc, x, origin.y + along, handle.Width(), handle.Height() - cut, handle.left, handle.top + cut);
    } else {
        const int y = origin.y + (s.frame_height - handle.Height()) / 2;
        image.Blit(dc, origin.x + along, y, handle.Width() - cut, handle.Height(), handle.left + cut, handle.top);
    }
}
