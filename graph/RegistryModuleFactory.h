#pragma once
#include "engine/ModuleFactory.h"

// Makes the modules the engine asks for by type from the module registry.
class RegistryModuleFactory final : public ModuleFactory {
public:
    static RegistryModuleFactory& Instance();
    ug_base* CreateModule(std::u16string_view type_id, ug_container& container) override;
};
