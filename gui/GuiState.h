#pragma once
// The process-wide state of the panels: who has the keyboard, who listens
// to every key, who holds the mouse, which object a menu was opened for,
// the time of the last press and the grab point of a drag. One of each for
// all panels of the process. GUI thread only, no lock.

#include <cstdint>

#include "platform/gdi/CRect.h"

class CVisualOb;

// The object that receives key strokes; null when none.
inline CVisualOb* FocusVisual = nullptr;
// Gets every key-down and key-up that the focused object does not use.
inline CVisualOb* KeyListenerVisual = nullptr;
// Holds the mouse capture.
inline CVisualOb* CaptureVisual = nullptr;
// The object a context menu or enumeration popup was opened for; the
// editor view clears it when the command arrives.
inline CVisualOb* MenuTargetVisual = nullptr;
// System time of the last press that was not a double click (ms).
inline std::uint32_t LastPressTime = 0;
// The press point of the drag in progress, in the pressed object's own
// coordinates; the views also keep the client point of the last right click
// in it.
inline CPoint DragOrigin;

CVisualOb* GetCapturedVisual() noexcept;

// The system time that double clicks are measured with (timeGetTime).
std::uint32_t GuiTime() noexcept;
// Replaces the clock (tests); null restores the system clock.
using GuiClock = std::uint32_t (*)();
void SetGuiClock(GuiClock clock) noexcept;
