#pragma once
#include "engine/ug_generic_1_1.h"
#include "engine/ug_module.h"
#include "registry/ModuleTypeRecord.h"

// "Denormal Detector": writes 50 V wherever its input is a subnormal float, else 0 (a diagnostic of the engine's
// floating-point load).
class ug_denormal_detect : public ug_module<ug_denormal_detect, ug_generic_1_1> {
public:
    static constexpr const char* kClassName = "ug_denormal_detect";
    static constexpr auto Pins() { return BasePins<ug_denormal_detect>(); }
    static constexpr ModuleTypeRecord kType{u"Denormal Detector", NAME_DENORMAL_DETECTOR, GROUP_SPECIAL,
                                            MI_STRUCTURE_VIEW, &CreateInstance};

    void SubProcess(int offset, int count) noexcept override;
};

static_assert(PinTableIsValid(ug_denormal_detect::Pins(), ug_denormal_detect::PN_COUNT));
