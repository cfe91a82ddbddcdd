#pragma once
// The two exports of a current-generation library from a table of its
// module types:
//
//   const vn::sdk::ModuleType kTypes[] = {{
//       .name = "My Gain", .unique_id = "MyCo Gain", .about = "Doubles its input",
//       .make_processing = &vn::sdk::MakeProcessingPart<Module>,
//       .make_gui = &vn::sdk::MakeGuiPart<GuiModule>,  // or null: no panel part
//   }};
//   VN_SDK_MODULE_EXPORTS(kTypes)
//
// A panel part that does nothing of its own needs no class:
// MakeGuiPart<VNGUI_base>.
//
// Nothing thrown inside a module's constructor leaves the library.
#include <cstdint>
#include <span>

#include "vn_sdk/ModuleInterface.h"

namespace vn::sdk {

class VNModule_base;
class VNGUI_base;

struct ModuleType {
    const char* name = nullptr;
    const char* unique_id = nullptr;
    const char* about = nullptr;
    int32_t processing_flags = 0;
    int32_t module_flags = 0;           // 0: the engine's flags for the type
    int32_t sdk_version = kSdkVersion;  // the SDK the module was written for
    VNModule_base* (*make_processing)(HostCallback callback, void* host_object) = nullptr;
    VNGUI_base* (*make_gui)(HostCallback callback, void* host_object) = nullptr;
};

template <class M>
VNModule_base* MakeProcessingPart(HostCallback callback, void* host_object)
{
    return new M(callback, host_object);
}
template <class G>
VNGUI_base* MakeGuiPart(HostCallback callback, void* host_object)
{
    return new G(callback, host_object);
}

// getModuleProperties: fills the record for types[index] and answers 1, or
// answers 0 past the last type; the SDK version is written either way.
int32_t DescribeModuleType(std::span<const ModuleType> types, int32_t index, ModuleInfoRecord* record) noexcept;
// makeModule: the entry block of a new part, or null (no such type or part,
// or its constructor failed).
void* MakeModulePart(std::span<const ModuleType> types, int32_t index, int32_t process_type, HostCallback callback,
                     void* host_object) noexcept;

}  // namespace vn::sdk

#define VN_SDK_MODULE_EXPORTS(types)                                                                      \
    VN_SDK_EXPORT int32_t getModuleProperties(int32_t index, ::vn::sdk::ModuleInfoRecord* record)         \
    {                                                                                                     \
        return ::vn::sdk::DescribeModuleType(types, index, record);                                       \
    }                                                                                                     \
    VN_SDK_EXPORT void* makeModule(int32_t index, int32_t process_type, ::vn::sdk::HostCallback callback, \
                                   void* host_object)                                                     \
    {                                                                                                     \
        return ::vn::sdk::MakeModulePart(types, index, process_type, callback, host_object);              \
    }
