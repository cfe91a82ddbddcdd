#pragma once
// The pins after pin 0 of a GUI-side module, in its pin order: the pins that
// the list-driven members give a value object each through the decorator.
#include <vector>

#include "document/CUG.h"

inline std::vector<IPlug*> ExtraPins(const CUG& module)
{
    const std::vector<IPlug*>& pins = module.Plugs();
    if (pins.empty()) return {};
    return std::vector<IPlug*>(pins.begin() + 1, pins.end());
}
