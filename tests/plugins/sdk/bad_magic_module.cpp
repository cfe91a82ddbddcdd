// Describes one module type, but makeModule answers a block with a wrong
// magic word.
#include <cstring>

#include "vn_sdk/ModuleInterface.h"

using namespace vn::sdk;

namespace {
ModuleEntryBlock g_block;
}  // namespace

VN_SDK_EXPORT int32_t getModuleProperties(int32_t index, ModuleInfoRecord* record)
{
    if (index != 0) return 0;
    record->name = "SDK Bad Magic";
    record->unique_id = "SDK Bad Magic";
    return 1;
}

VN_SDK_EXPORT void* makeModule(int32_t, int32_t, HostCallback, void*)
{
    g_block.magic = FourCharCode('N', 'O', 'P', 'E');
    return &g_block;
}
