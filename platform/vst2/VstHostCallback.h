#pragma once
// Host side: the object that answers the calls of the plug-ins a host loads.

#include <cstdint>

#include "platform/vst2/AEffect.h"

class VstHostCallback {
public:
    virtual ~VstHostCallback() = default;
    // Answers one host-callback opcode (AudioMasterOpcodes). Called on any
    // thread the plug-in calls from (its audio thread too); effect is null
    // while the plug-in's entry point runs. Must not throw.
    virtual intptr_t OnPluginCall(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                  float opt) noexcept = 0;
};
