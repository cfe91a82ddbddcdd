// getModuleProperties throws.
#include <stdexcept>

#include "vn_sdk/ModuleInterface.h"

using namespace vn::sdk;

// Fails the description call with an exception, while the factory beside it always yields null.
VN_SDK_EXPORT int32_t getModuleProperties(int32_t, ModuleInfoRecord*)
{
    throw std::runtime_error("describing failed");
}

VN_SDK_EXPORT void* makeModule(int32_t, int32_t, HostCallback, void*)
{
    return nullptr;
}
