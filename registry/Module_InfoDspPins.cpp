// Learning a module type's pins from its processing class.
#include <memory>

#include "engine/ug_base.h"
#include "registry/Module_Info.h"

void Module_Info::ScanDspPins(ug_base* object)
{
    if (!object) return;
    // The object goes after its texts are copied: a lister may keep them in
    // the object (module libraries do).
    std::unique_ptr<ug_base> owned(object);
    PinList pins;
    object->ListPins(pins);
    InterfaceObjectList descriptions;
    descriptions.reserve(pins.size());
    for (const PinDescription& pin : pins) {
        descriptions.push_back(std::make_unique<InterfaceObject>(
            pin.variable, 0, CString(pin.name), pin.direction, pin.datatype, CString(pin.default_text),
            CString(pin.enum_list), pin.flags, CString(pin.notes), pin.buffer_slot));
        if (pin.parameter_id >= 0) descriptions.back()->SetParameterId(pin.parameter_id);
    }
    owned.reset();
    AddDspPins(descriptions);
}
