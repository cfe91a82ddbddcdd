/*
 * Creates a CUG2 on the heap and returns it as CUG.
 */
#include "document/CreateUg2DocObject.h"

#include "document/CUG2.h"

CUG* CreateUg2DocObject(Module_Info* type)
{
    return CUG2::CreateInstance(type);
}
