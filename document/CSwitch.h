#pragma once
// An older document class of switch modules: the plain module document under
// its own stored class name, so that projects holding it load.
#include "document/CUG.h"

class CSwitch : public CUG {
    DECLARE_SERIAL(CSwitch)

public:
    CSwitch() = default;
};
