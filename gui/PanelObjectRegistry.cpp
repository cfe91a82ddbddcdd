/*
 * Keeps the rows in registration order and searches them linearly by name.
 */
#include "gui/PanelObjectRegistry.h"

PanelObjectRegistry& PanelObjectRegistry::Instance()
{
    static PanelObjectRegistry registry;
    return registry;
}

void PanelObjectRegistry::Register(const PanelObjectType& type)
{
    for (PanelObjectType& held : types_) {
        if (std::string_view(held.name) != type.name) continue;
        // Replaced in place, so the row keeps its position.
        held = type;
        return;
    }
    // Growth may move the rows, so a pointer from Find should not be kept across a Register.
    types_.push_back(type);
}

const PanelObjectType* PanelObjectRegistry::Find(std::string_view name) const
{
    for (const PanelObjectType& type : types_)
        if (name == type.name) return &type;
    return nullptr;
}
