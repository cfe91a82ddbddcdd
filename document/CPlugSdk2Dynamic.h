#pragma once
// A pin a module plug-in adds at run time; its chain ends in a description
// the pin owns.
#include "document/CPlug4.h"

class CPlugSdk2Dynamic : public CPlug4 {
    DECLARE_SERIAL(CPlugSdk2Dynamic)
public:
    CPlugSdk2Dynamic() = default;
    CPlugSdk2Dynamic(CUG* owner, IPlugDescriptionDecorator* description) : CPlug4(owner, description) {}

    // Makes the pin (id = the module's pin count) with its own description
    // and a GUI binding decorator, adds it to the module and attaches it.
    static CPlugSdk2Dynamic* Create(CUG* module, const CString& name, int datatype, int direction, bool minimised);
};
