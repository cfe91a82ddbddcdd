// A module library that exports neither getModuleProperties, makeModule
// nor main.
#include "vn_sdk/ModuleInterface.h"

VN_SDK_EXPORT int fixture_nothing()
{
    return 0;
}
