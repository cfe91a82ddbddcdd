#pragma once
#include <cstdint>
#include <vector>

#include "engine/ug_base.h"
#include "engine/ug_module.h"
#include "registry/ModuleTypeRecord.h"

// "Voltage To List": a voltage chooses an entry of the list of the input
// that "List Out" drives (0 V the first, 10 V the last), with hysteresis
// of a third of a step into each neighbour. The list is read from the
// document once, when the graph is built; an empty list sends nothing.
class ug_voltage_to_enum : public ug_module<ug_voltage_to_enum> {
public:
    enum Pin { PN_SIGNAL_IN, PN_LIST_OUT, PN_COUNT };
    static constexpr const char* kClassName = "ug_voltage_to_enum";
    static constexpr auto Pins()
    {
        using M = ug_voltage_to_enum;
        return std::array{
            AudioIn<M>(PN_SIGNAL_IN, u"Signal in", &M::in_, u"0", IO_LINEAR_INPUT, u"Input signal"),
            ModulePin<M>{PN_LIST_OUT,
                         {.name = u"List Out", .direction = DR_OUT, .datatype = DT_ENUM, .default_text = u"0"},
                         &M::list_out_},
        };
    }
    static constexpr ModuleTypeRecord kType{u"Voltage To List", NAME_VOLTAGE_TO_LIST, GROUP_CONVERSION,
                                            MI_STRUCTURE_VIEW, &CreateInstance};
    // Entries read from a list at most (a range list may name billions).
    static constexpr size_t kMaxEntries = 4096;

    void Open() override;
    void OnPlugStateChange(uint32_t time, Connector* from, int state) noexcept override;

    const std::vector<int16_t>& Values() const noexcept { return values_; }

private:
    void Run(int offset, int count) noexcept;
    void Update(uint32_t time, float x) noexcept;

    float* in_ = nullptr;
    float lower_ = 0.0f;
    float upper_ = 0.0f;
    int16_t list_out_ = 0;
    std::vector<int16_t> values_;
};

static_assert(PinTableIsValid(ug_voltage_to_enum::Pins(), ug_voltage_to_enum::PN_COUNT));
