#pragma once
#include "engine/LogicLevel.h"
#include "engine/ug_generic_1_1.h"
#include "engine/ug_module.h"
#include "registry/ModuleTypeRecord.h"

// "NOT Gate": 0 V for a true input level, 5 V for a false one. Like the
// other gates it announces each transition as ST_STATIC at its sample.
class ug_logic_not : public ug_module<ug_logic_not, ug_generic_1_1> {
public:
    static constexpr const char* kClassName = "ug_logic_not";
    static constexpr auto Pins() { return BasePins<ug_logic_not>(); }
    static constexpr ModuleTypeRecord kType{u"NOT Gate", NAME_NOT_GATE, GROUP_LOGIC, MI_STRUCTURE_VIEW,
                                            &CreateInstance};

    void Open() override;
    void OnPlugStateChange(uint32_t time, Connector* from, int state) noexcept override;
    void SubProcess(int offset, int count) noexcept override;

private:
    static void AnnounceOutput(ug_base* module);
    // Takes the level's new value at `time`.
    void Flip(uint32_t time) noexcept;

    bool level_ = false;
    float value_ = kLogicTrue;
    int input_state_ = ST_STOP;
};

static_assert(PinTableIsValid(ug_logic_not::Pins(), ug_logic_not::PN_COUNT));
