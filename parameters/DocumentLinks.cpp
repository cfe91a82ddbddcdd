/*
 * Converts between document classes and CObject where the full class definitions are included, so
 * callers can manage with forward declarations.
 */
#include "parameters/DocumentLinks.h"

#include "document/CContainer.h"
#include "document/CUG.h"
#include "document/IPlug.h"

const CObject* PinToObject(IPlug* pin)
{
    return pin ? pin->GetCObject() : nullptr;
}

IPlug* ObjectToPin(CObject* object)
{
    // Null results both from a null object and from one of another class.
    return dynamic_cast<IPlug*>(object);
}

const CObject* ModuleToObject(CUG* module)
{
    return module;
}

CUG* ObjectToModule(CObject* object)
{
    return dynamic_cast<CUG*>(object);
}

const CRuntimeClass* ModuleRuntimeClass()
{
    return RUNTIME_CLASS(CUG);
}

CUG* ContainerToModule(CContainer* container)
{
    return container;
}
