#pragma once
#include "engine/ug_generic_1_1.h"
#include "engine/ug_module.h"
#include "registry/ModuleTypeRecord.h"

// "Denormal Cleaner": replaces subnormal samples and zeros of either sign by +0 and passes the rest.
class ug_denormal_stop : public ug_module<ug_denormal_stop, ug_generic_1_1> {
public:
    static constexpr const char* kClassName = "ug_denormal_stop";
    static constexpr auto Pins() { return BasePins<ug_denormal_stop>(); }
    static constexpr ModuleTypeRecord kType{u"Denormal Cleaner", NAME_DENORMAL_CLEANER, GROUP_SPECIAL,
                                            MI_STRUCTURE_VIEW, &CreateInstance};

    void SubProcess(int offset, int count) noexcept override;
};

static_assert(PinTableIsValid(ug_denormal_stop::Pins(), ug_denormal_stop::PN_COUNT));
