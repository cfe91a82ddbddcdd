// getModuleProperties answers 1 for every index: a list without end.
#include "vn_sdk/ModuleLibrary.h"
#include "vn_sdk/VNModule_base.h"

using namespace vn::sdk;

// Ignores the index and describes the same module each time, so a caller needs its own limit;
// makeModule likewise builds a plain base module for any index.
VN_SDK_EXPORT int32_t getModuleProperties(int32_t, ModuleInfoRecord* record)
{
    record->name = "SDK Endless";
    record->unique_id = "SDK Endless";
    return 1;
}

VN_SDK_EXPORT void* makeModule(int32_t, int32_t process_type, HostCallback callback, void* host)
{
    if (process_type != kProcessingPart) return nullptr;
    return (new VNModule_base(callback, host))->EntryBlock();
}
