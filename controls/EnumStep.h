#pragma once
// What the step buttons of a list face select: mode 1 the entry after the
// current value's, mode -1 the one before, wrapping at either end. From a
// value that is not in the list, mode 1 goes to the first entry and mode -1
// to the last. An empty list, or any other mode, keeps the value.
#include "platform/text/CString.h"

inline constexpr int kStepNext = 1;
inline constexpr int kStepPrevious = -1;

int StepEnumValue(const CString& list, int value, int mode);
