#pragma once
#include <string_view>

class ug_base;

// A new processing object of a module type the engine creates by ID while it
// builds a graph ("Float Adder2", "MIDI Adder2", ...), made through the type's
// registered processing factory; null when no such type is registered.
ug_base* CreateAuxModule(std::u16string_view id);
