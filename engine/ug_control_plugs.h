#pragma once
#include <cstdint>
#include <vector>

#include "engine/ug_module.h"

// Processing side of a panel's control plugs module ("Control Plugs"):
// measures the level of its audio inputs ten times per second for the panel
// and reports text changes back to it.
class ug_control_plugs : public ug_module<ug_control_plugs> {
public:
    enum Pin { PN_PLUG, PN_COUNT };
    static constexpr const char* kClassName = "ug_control_plugs";
    static constexpr auto Pins()
    {
        return std::array{
            ModulePin<ug_control_plugs>{
                PN_PLUG,
                {.direction = DR_OUT, .datatype = DT_FSAMPLE, .flags = IO_PRIVATE | IO_VARIABLE_PIN | IO_AUTO_RENAME}},
        };
    }

    struct Meter {
        const float* samples = nullptr;  // block feeding the input; null when unwired
        float average = 0.0f;
        float last = 0.0f;  // last reported value
        uint8_t changed = 0;
        int index = 0;  // plug index
    };

    void SetupPlugs() override;
    void Open() override;
    void OnPlugStateChange(uint32_t time, Connector* from, int state) noexcept override;

    // Read by the panel side when it handles "refr" (GUI thread).
    const std::vector<Meter>& Meters() const noexcept { return meters_; }
    int Period() const noexcept { return period_; }

private:
    static constexpr int kChecksPerSecond = 10;

    void Average(int offset, int count) noexcept;
    static void CheckLevels(ug_base* module);
    void ScheduleCheck(uint32_t time);

    uint8_t all_inputs_static_ = 0;
    uint8_t stop_after_check_ = 0;
    uint8_t check_scheduled_ = 0;
    int period_ = 0;
    std::vector<Meter> meters_;
};

static_assert(PinTableIsValid(ug_control_plugs::Pins(), ug_control_plugs::PN_COUNT));
