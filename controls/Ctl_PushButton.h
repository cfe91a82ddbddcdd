#pragma once
// An old control class that no module type makes any more: only a project
// that names it creates one. It keeps the control layout and builds no face.
#include "controls/CControl.h"

class Ctl_PushButton : public CControl {
    DECLARE_SERIAL(Ctl_PushButton)
public:
    using CControl::CControl;
};
