#pragma once
// The few places where patch memory touches document classes: archived pin
// and module objects, and a container seen as the owning module of its host
// parameters. GUI thread only.

#include "platform/mfc/CObject.h"

#include "registry/ParameterDescriptionRecord.h"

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
