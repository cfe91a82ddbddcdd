#include "parameters/DocumentLinks.h"

#if __has_include("document/CUG.h") && __has_include("document/CContainer.h")
#include "document/CContainer.h"
#include "document/CUG.h"
#include "document/IPlug.h"

const CObject* PinToObject(IPlug* pin) { return pin ? pin->GetCObject() : nullptr; }
IPlug* ObjectToPin(CObject* object) { return dynamic_cast<IPlug*>(object); }
const CObject* ModuleToObject(CUG* module) { return module; }
CUG* ObjectToModule(CObject* object) { return dynamic_cast<CUG*>(object); }
const CRuntimeClass* ModuleRuntimeClass() { return RUNTIME_CLASS(CUG); }
CUG* ContainerToModule(CContainer* container) { return container; }
#else
// Without the document model no pin or module object exists to link.
const CObject* PinToObject(IPlug*) { return nullptr; }
IPlug* ObjectToPin(CObject*) { return nullptr; }
const CObject* ModuleToObject(CUG*) { return nullptr; }
CUG* ObjectToModule(CObject*) { return nullptr; }
const CRuntimeClass* ModuleRuntimeClass() { return nullptr; }
CUG* ContainerToModule(CContainer*) { return nullptr; }
#endif
