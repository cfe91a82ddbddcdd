#pragma once
// The registration record of a built-in module class: its unique ID, the
// string resources of its name and menu group, its module type flags and its
// processing factory. The built-in table pairs it with a document class when
// the type has one of its own.
#include <cstdint>

#include "registry/ModuleTypeFlags.h"
#include "registry/RegistrationRecords.h"
#include "registry/ResourceIds.h"

struct ModuleTypeRecord {
    const char16_t* id = u"";
    ModuleNameId name = NAME_NONE;
    ModuleGroupId group = GROUP_NONE;
    int32_t flags = 0;  // ModuleTypeFlags
    DspFactory processing = nullptr;
};
