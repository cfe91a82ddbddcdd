/*
 * Describes module types as plain data: texts, resource numbers, flags, pins and the functions
 * that create the objects. The pointers are raw and nothing here frees them, so what they point to
 * must outlive the registration.
 */
#pragma once
// Static registration records of built-in module types. Read only while a
// type is registered.
#include <cstdint>

#include "engine/PinDescription.h"

class CUG;
class Module_Info;
class ug_base;
class CObject;

using DocFactory = CUG* (*)(Module_Info*);
using DspFactory = ug_base* (*)();
using GuiObjectFactory = CObject* (*)(Module_Info*);

// Positional initialisers depend on the member order, and the reserved member comes before id.
struct ModuleRegistration {
    intptr_t reserved = 0;
    const char* id = nullptr;  // ANSI code page
    int32_t nameResourceId = 0;
    int32_t groupResourceId = 0;
    DocFactory documentFactory = nullptr;
    DspFactory processingFactory = nullptr;
    int32_t flags = 0;
    const PinDescription* pins = nullptr;
    int32_t pinCount = 0;
};

// Starts with id and has no document factory, so its layout does not match ModuleRegistration.
struct DspModuleRegistration {
    const char* id = nullptr;
    int32_t nameResourceId = 0;
    int32_t groupResourceId = 0;
    DspFactory processingFactory = nullptr;
    int32_t flags = 0;
    const PinDescription* pins = nullptr;
    int32_t pinCount = 0;
};

struct GuiModuleDescription {
    const char* id = nullptr;
    const char16_t* menuPath = nullptr;  // "group/name"
    int32_t flags = 0;
    intptr_t unused = 0;
};

using GuiModuleInfoCallback = GuiModuleDescription* (*)(GuiModuleDescription* out);
using GuiPinCallback = bool (*)(int pinIndex, PinDescription* out);
