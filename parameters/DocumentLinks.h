#pragma once
// The few places where patch memory touches document classes: archived pin
// and module objects, and a container seen as the owning module of its host
// parameters. GUI thread only.

#include "platform/mfc/CObject.h"

#if __has_include("registry/ParameterDescriptionRecord.h")
#include "registry/ParameterDescriptionRecord.h"
#else
#include "platform/text/CString.h"
#include <cstdint>
struct ParameterDescriptionRecord {
    int32_t parameterId = 0;
    int32_t flags = 0x1000000;
    int32_t automation = -1;
    CString name;
    CString defaultText;
    CString enumList;
    int32_t datatype = 0;
};
#endif

class CContainer;
class CUG;
class IPlug;

const CObject* PinToObject(IPlug* pin);
IPlug* ObjectToPin(CObject* object);
const CObject* ModuleToObject(CUG* module);
CUG* ObjectToModule(CObject* object);
// The class an archived module must have (null: any class).
const CRuntimeClass* ModuleRuntimeClass();
CUG* ContainerToModule(CContainer* container);
