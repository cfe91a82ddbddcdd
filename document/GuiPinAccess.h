#pragma once
// How the panel part of a module library reads and writes the pins of its
// document module: a GUI pin through its value binding (an input's control,
// whose observed value is set with the control as source and which is told
// of a change; an output's own variable, whose change hook runs), any other
// pin through its default text. GUI thread.
#include <cstdint>

#include "platform/text/CString.h"

class IPlug;

namespace gui_pin_access {

// The pin's text: a GUI input's observed value (an enumeration input's
// text is the list of the value it observes, the only way a panel part
// learns the choices of a list wired to it), else the pin's value text.
CString GetText(IPlug* plug);
// A text for the pin, converted to the pin's datatype.
void SetText(IPlug* plug, const CString& text);
// The pin's value as 4 bytes: an int32 for enumeration, bool and int pins,
// a float for float pins; nothing for other datatypes.
void GetValue(IPlug* plug, void* out);
// An integer (enumeration: its low 16 bits; bool: non-zero) or, for a float
// pin, the float.
void SetValue(IPlug* plug, int32_t value, float opt);
// An enumeration pin's list, or a text output's file extension.
void SetExtra(IPlug* plug, const CString& text);

}  // namespace gui_pin_access
