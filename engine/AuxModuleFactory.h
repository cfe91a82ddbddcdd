#pragma once
#include <string_view>

class ug_base;

// Processing factories of the module types the engine creates by ID while it
// builds a graph ("Float Adder2", "MIDI Adder2", ...). Filled at load time by
// the modules that provide them; read on the GUI thread while building.
using DspFactory = ug_base* (*)();

void RegisterAuxModuleFactory(std::string_view id, DspFactory factory);
// A new processing object of the type, or null when the type is unknown.
ug_base* CreateAuxModule(std::string_view id);
