#include "document/CreateUg2DocObject.h"

#include "document/CUG.h"

// GUI-side modules get a plain document module until their own document
// class (with its panel part) exists.
CUG* CreateUg2DocObject(Module_Info* type)
{
    return new CUG(type);
}
