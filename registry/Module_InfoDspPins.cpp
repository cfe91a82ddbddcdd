// Learning a module type's pins from its processing class.
#include "engine/ug_base.h"
#include "registry/Module_Info.h"

void Module_Info::ScanDspPins(ug_base* object)
{
    if (!object) return;
    PinList pins;
    object->ListPins(pins);
    delete object;
    InterfaceObjectList descriptions;
    descriptions.reserve(pins.size());
    for (const PinDescription& pin : pins) {
        descriptions.push_back(std::make_unique<InterfaceObject>(
            pin.variable, 0, CString(pin.name), pin.direction, pin.datatype, CString(pin.default_text),
            CString(pin.enum_list), pin.flags, CString(pin.notes), pin.buffer_slot));
    }
    AddDspPins(descriptions);
}
