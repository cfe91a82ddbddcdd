/*
 * Adds a per-block sample loop and a type record to ug_generic_1_1, which supplies the pins; the
 * closing assertion checks that inherited pin table against PN_COUNT at compile time.
 */
#pragma once
#include "engine/ug_generic_1_1.h"
#include "engine/ug_module.h"
#include "registry/ModuleTypeRecord.h"

// "Rectifier": the absolute value of its input (full-wave rectification).
class ug_rectifier : public ug_module<ug_rectifier, ug_generic_1_1> {
public:
    static constexpr const char* kClassName = "ug_rectifier";
    static constexpr auto Pins() { return BasePins<ug_rectifier>(); }
    static constexpr ModuleTypeRecord kType{u"Rectifier", NAME_RECTIFIER, GROUP_MODIFIERS, MI_STRUCTURE_VIEW,
                                            &CreateInstance};

    void SubProcess(int offset, int count) noexcept override;
};

static_assert(PinTableIsValid(ug_rectifier::Pins(), ug_rectifier::PN_COUNT));
