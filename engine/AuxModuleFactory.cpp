#include "engine/AuxModuleFactory.h"

#include <map>
#include <string>

namespace {
std::map<std::string, DspFactory, std::less<>>& Factories()
{
    static std::map<std::string, DspFactory, std::less<>> table;
    return table;
}
}  // namespace

void RegisterAuxModuleFactory(std::string_view id, DspFactory factory)
{
    Factories()[std::string(id)] = factory;
}

ug_base* CreateAuxModule(std::string_view id)
{
    auto& t = Factories();
    auto it = t.find(id);
    return it == t.end() ? nullptr : it->second();
}
