#pragma once
// One step of an enumeration value through its list, as the incrementor
// modules take it: up to the next entry, down to the previous one. Without
// wrap the ends hold; a value not in the list steps up to the first entry
// and down to the last one. Any thread, no shared state.
#include <optional>

#include "platform/text/CString.h"

enum class StepDirection { kUp, kDown };

// The value after the step; nothing for an empty list.
std::optional<int> StepListValue(const CString& list, int current, StepDirection direction, bool wrap);
