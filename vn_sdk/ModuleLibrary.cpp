/*
 * Looks up a module type by index in the caller's table, either copying its description into a
 * record or calling one of its two maker functions; no state is kept between calls.
 */
#include "vn_sdk/ModuleLibrary.h"

#include "vn_sdk/VNGUI_base.h"
#include "vn_sdk/VNModule_base.h"

namespace vn::sdk {

int32_t DescribeModuleType(std::span<const ModuleType> types, int32_t index, ModuleInfoRecord* record) noexcept
{
    if (!record) return 0;
    record->sdk_version = kSdkVersion;
    if (index < 0 || static_cast<size_t>(index) >= types.size()) return 0;
    const ModuleType& type = types[static_cast<size_t>(index)];
    record->name = type.name;
    record->unique_id = type.unique_id;
    record->about = type.about;
    record->processing_flags = type.processing_flags;
    record->module_flags = type.module_flags;
    // Replaces the default written above with the type's own version.
    record->sdk_version = type.sdk_version;
    return 1;
}

void* MakeModulePart(std::span<const ModuleType> types, int32_t index, int32_t process_type, HostCallback callback,
                     void* host_object) noexcept
{
    if (index < 0 || static_cast<size_t>(index) >= types.size()) return nullptr;
    const ModuleType& type = types[static_cast<size_t>(index)];
    // The function is noexcept, so an exception escaping a maker would end the process; caught
    // here, it becomes a null result.
    try {
        if (process_type == kProcessingPart && type.make_processing)
            return type.make_processing(callback, host_object)->EntryBlock();
        if (process_type == kGuiPart && type.make_gui) return type.make_gui(callback, host_object)->EntryBlock();
    } catch (...) {}
    // Also reached when process_type matches neither part or the type's maker is null.
    return nullptr;
}

}  // namespace vn::sdk
