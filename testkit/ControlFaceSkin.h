#pragma once
// Skin images under the names the value controls ask for, drawn in code so
// that a test can pin what a face shows: "knob_med" and "knob_sm" (rotary
// knobs of kKnobFrames frames), "button" and "button_sm" (two-frame click
// buttons), "led" (two frames, no mouse), "bar_graph1" (a bar graph of
// kBarSegments segments). Each frame of the knobs and buttons is one
// opaque colour with transparent corners. GUI thread only.

#include "gui/SkinList.h"
#include "platform/gdi/WinTypes.h"

namespace vn::testkit {

inline constexpr int kKnobFrames = 5;
inline constexpr int kKnobFaceSide = 16;
inline constexpr int kBarSegments = 5;
inline constexpr int kBarSegmentRows = 8;
inline constexpr int kBarWidth = 6;

// The middle colour of frame k of a knob, button or LED.
vn::gdi::COLORREF FaceFrameColour(int frame);
// The colours of a bar graph's lit and unlit rows.
vn::gdi::COLORREF BarLitColour();
vn::gdi::COLORREF BarUnlitColour();

// Adds the images to the skin.
void AddControlFaceImages(SkinInfo& skin);

}  // namespace vn::testkit
