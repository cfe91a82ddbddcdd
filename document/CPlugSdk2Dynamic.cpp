/*
 * Builds a run-time pin in a fixed order: the description takes the pin count before AddPlug, so a
 * module with four pins gives id 4; the decorator and Attach follow once the pin is in the module.
 */
#include "document/CPlugSdk2Dynamic.h"

#include "document/CUG.h"
#include "document/PlugDescriptionSelfContained.h"
#include "document/Plug_decorator_sdk2.h"
#include "platform/mfc/CArchive.h"

IMPLEMENT_SERIAL(CPlugSdk2Dynamic, CPlug4, 1)

CPlugSdk2Dynamic* CPlugSdk2Dynamic::Create(CUG* module, const CString& name, int datatype, int direction,
                                           bool minimised)
{
    auto* description = new PlugDescriptionSelfContained(module->GetPlugCount(), name, datatype, direction, minimised);
    auto* pin = new CPlugSdk2Dynamic(module, description);
    module->AddPlug(pin);
    pin->InsertDecorator(new Plug_decorator_sdk2());
    pin->Attach(false);
    return pin;
}
