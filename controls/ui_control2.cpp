/*
 * Lets a control set itself up from the input it is first wired to. Further wires on the same pin,
 * and wires that start at another pin, leave the setup alone.
 */
#include "controls/ui_control2.h"

#include <new>

#include "document/CLine2.h"
#include "engine/PinTypes.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CObList.h"

IMPLEMENT_SERIAL(ui_control2, CControl, 1)

ui_control2::ui_control2() = default;

ui_control2::ui_control2(Module_Info* type) : CControl(type) {}

CUG* ui_control2::CreateInstance(Module_Info* type)
{
    return new (std::nothrow) ui_control2(type);
}

void ui_control2::OnConnect(IPlug* pin)
{
    CControl::OnConnect(pin);
    // The new wire is already counted here, so 1 means it is the sole one. A pin that lost its
    // wires and gets a new one is set up again.
    if (!pin || pin->GetOwner() != this || pin->GetWireCount() != 1) return;
    CObList& wires = pin->GetWires();
    auto* wire = wires.IsEmpty() ? nullptr : dynamic_cast<CLine2*>(wires.GetTail());
    if (!wire) return;
    // Only a first wire that leaves from this module's pin sets it up.
    IPlug* from = wire->GetFrom();
    IPlug* to = wire->GetTo();
    if (from != pin || !to || from->GetDatatype() == DT_MIDI) return;
    IPlug* input = to->FindConnectedWithDirection(DR_IN);
    if (!input || input->GetOwner() == this) return;
    NotifyChanged();
    // The setting is read from the pin where the wire ends, the program change flag from the input
    // found through it. An empty setting leaves the current value in place.
    const CString setting = to->GetDefault();
    if (!setting.IsEmpty()) SetFirstPatchValueText(setting);
    if (input->IgnorePatchChange()) {
        if (IPlug* ignore = FindPlugByName(CString(u"Ignore Program Change"))) ignore->SetDefault(CString(u"1"));
    }
}
