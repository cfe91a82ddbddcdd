#pragma once
#include "engine/ug_generic_1_1.h"
#include "engine/ug_module.h"
#include "registry/ModuleTypeRecord.h"

// "Inverter": negates its input by flipping the sign bit, so 0 becomes -0 and a NaN keeps its payload.
class ug_inverter : public ug_module<ug_inverter, ug_generic_1_1> {
public:
    static constexpr const char* kClassName = "ug_inverter";
    static constexpr auto Pins() { return BasePins<ug_inverter>(); }
    static constexpr ModuleTypeRecord kType{u"Inverter", NAME_INVERTER, GROUP_MISC, MI_STRUCTURE_VIEW, &CreateInstance};

    void SubProcess(int offset, int count) noexcept override;
};

static_assert(PinTableIsValid(ug_inverter::Pins(), ug_inverter::PN_COUNT));
