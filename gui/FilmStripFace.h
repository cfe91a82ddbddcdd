#pragma once
// What the film-strip faces share: one last mouse point for all of them
// (only the face that holds the mouse capture reads it), the frame a value
// shows, the step response's next value, the rotary response's angle step,
// and the drawing of a slider. GUI thread only.

#include "platform/gdi/CRect.h"

class CAnimBitmap;
class CDC;

// The last point of a drag, in the capturing face's own coordinates.
inline CPoint FilmStripLastPoint;

// The frame a value 0..1 shows on a strip whose last frame is last_frame.
int FrameOfValue(int last_frame, float value);
// The value of the frame after the one value shows, 0 past the last frame;
// value itself without a second frame.
float NextStepValue(int last_frame, float value);
// Whether Ctrl is held during a mouse message with these flags.
bool FineDragKeyDown(unsigned mouse_flags);

struct RotaryMotion {
    // The angle turned about the face's centre (radians), scaled by the
    // distance from the centre (up to 1 at the edge) and by 20.
    float angle = 0;
    // The pointer moved round the centre rather than up or down.
    bool turning = false;
};
// now and last in face coordinates; face: the face's size.
RotaryMotion MeasureRotaryMotion(CSize face, CPoint now, CPoint last);

// A slider face: frame 0 as the background, then the handle picture with
// its top edge (vertical) or left edge (horizontal) at position along the
// face, centred across it; a negative position cuts the handle at the
// face's edge.
void DrawSliderFace(CDC& dc, const CAnimBitmap& image, CPoint origin, int position);
