#pragma once
// The base of panel objects that draw nothing and only hold GUI pins: each
// converts a value arriving on one pin into another type on another pin.
// They are made with no owning module, by the panel code that connects
// their pins, and all their behaviour sits in their pins' update delegates.
// They write their outputs with variable::SetValueNoHook (their own
// delegates do not run) and a value behind an input pin into the variable
// it watches, with that pin as the source (it is not told). GUI thread
// only.
#include "gui/NonVisualOb.h"
#include "parameters/GuiPin.h"

class GuiObjectNonVisibleBase : public NonVisualOb, public HasGuiPins {
public:
    GuiObjectNonVisibleBase() = default;
};
