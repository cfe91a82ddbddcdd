/*
 * Keeps the replaceable clock behind GuiTime, which falls back to timeGetTime, and reads out the
 * capture global.
 */
#include "gui/GuiState.h"

#include "platform/win/Clock.h"

namespace {

GuiClock clock_override = nullptr;

}  // namespace

CVisualOb* GetCapturedVisual() noexcept
{
    return CaptureVisual;
}

std::uint32_t GuiTime() noexcept
{
    return clock_override ? clock_override() : vn::win::timeGetTime();
}

void SetGuiClock(GuiClock clock) noexcept
{
    clock_override = clock;
}
