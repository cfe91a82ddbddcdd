/*
 * Looks the ID up in the module registry; the entry found makes the object itself.
 */
#include "engine/AuxModuleFactory.h"

#include "platform/text/CString.h"
#include "registry/ModuleRegistry.h"
#include "registry/Module_Info.h"

ug_base* CreateAuxModule(std::u16string_view id)
{
    Module_Info* info = LookupModuleInfo(CString(id));
    return info ? info->CreateDspObject() : nullptr;
}
