#pragma once
// Binding a control's face to its patch parameter: widget pins are joined
// to fields of the module's parameter with id 0 through the automator of
// the nearest automation decorator above the face, so that program
// changes, host automation and the face itself all move the same value.
// GUI thread only.
#include <initializer_list>

#include "document/CUG.h"
#include "gui/CVisualOb.h"
#include "gui/PatchAutomationDecorator_ui.h"
#include "parameters/CPatchManager.h"
#include "parameters/GuiPatchAutomator.h"
#include "parameters/GuiPin.h"
#include "parameters/PatchParameter_base.h"

// One widget pin (by index) and the parameter field it shows.
struct FaceFieldBinding {
    int pin;
    int field;
};

// Binds the pins of `face` (already in the panel tree) to the fields of
// the module's patch parameter, not polyphonic. False when there is no
// automator above the face or no parameter: the face then stays unbound
// and keeps its own values.
inline bool BindFaceToPatchParameter(CUG& module, CVisualOb& face, HasGuiPins& pins,
                                     std::initializer_list<FaceFieldBinding> fields)
{
    GuiPatchAutomator* automator = FindPatchAutomator(&face);
    CPatchManager* manager = module.GetPatchManager();
    PatchParameter_base* parameter = manager ? manager->FindParameter(&module, 0) : nullptr;
    if (!automator || !parameter) return false;
    bool all = true;
    for (const FaceFieldBinding& binding : fields) {
        IGuiPin* pin = pins.GetPin(binding.pin);
        all = pin && automator->BindParameterField(parameter->GetHandle(), binding.field, pin, false) && all;
    }
    return all;
}
