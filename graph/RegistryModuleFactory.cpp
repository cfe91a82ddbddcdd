/*
 * Looks up a type id in the registry, then creates, places and builds the module; an unknown type
 * gives null and leaves the container untouched.
 */
#include "graph/RegistryModuleFactory.h"

#include "engine/ug_container.h"
#include "graph/ModuleBuild.h"
#include "platform/text/CString.h"
#include "registry/ModuleRegistry.h"
#include "registry/Module_Info.h"

RegistryModuleFactory& RegistryModuleFactory::Instance()
{
    static RegistryModuleFactory factory;
    return factory;
}

ug_base* RegistryModuleFactory::CreateModule(std::u16string_view type_id, ug_container& container)
{
    Module_Info* info = LookupModuleInfo(CString(type_id));
    ug_base* m = info ? info->CreateDspObject() : nullptr;
    if (!m) return nullptr;
    // Set before the build, which takes the audio master from the parent container.
    m->parent_container = &container;
    container.AddModuleToLastVoice(m);
    BuildModuleFromType(*m, info);
    return m;
}
