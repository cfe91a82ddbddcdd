#pragma once
// Document object of the older "MIDI Automator" module: the plain module
// document under its own stored class name, so that projects holding it load.
#include "document/CUG.h"

class CMidiAutomator : public CUG {
    DECLARE_SERIAL(CMidiAutomator)

public:
    CMidiAutomator() = default;
    explicit CMidiAutomator(Module_Info* type) : CUG(type) {}
    static CUG* CreateInstance(Module_Info* type) { return new CMidiAutomator(type); }
};
