#pragma once
#include "engine/ug_module.h"
#include "registry/ModuleTypeRecord.h"

// "Fixed Values": constant outputs, one per pin the user adds, each holding
// the voltage typed for it on the document side. They are announced once at
// open; then the module sleeps.
class ug_fixed_values : public ug_module<ug_fixed_values> {
public:
    enum Pin { PN_SPARE_VALUE, PN_COUNT };
    static constexpr const char* kClassName = "ug_fixed_values";
    static constexpr auto Pins()
    {
        return std::array{
            ModulePin<ug_fixed_values>{PN_SPARE_VALUE,
                                       {.name = u"Spare Value",
                                        .direction = DR_OUT,
                                        .datatype = DT_FSAMPLE,
                                        .default_text = u"0",
                                        .flags = IO_AUTO_RENAME | IO_AUTO_DUPLICATE | IO_VALUE_OUTPUT | IO_VARIABLE_PIN,
                                        .notes = u"Pre-Set Voltage"}},
        };
    }
    static constexpr ModuleTypeRecord kType{u"Fixed Values", NAME_FIXED_VALUES, GROUP_CONTROLS, MI_STRUCTURE_VIEW,
                                            &CreateInstance};

    void Open() override;
};

static_assert(PinTableIsValid(ug_fixed_values::Pins(), ug_fixed_values::PN_COUNT));
