#pragma once
#include <cstdint>
#include <vector>

#include "engine/ug_base.h"

// Processing side of a panel's control plugs module ("Control Plugs"):
// measures the level of its audio inputs ten times per second for the panel
// and reports text changes back to it.
class ug_control_plugs : public ug_base {
public:
    struct Meter {
        const float* samples = nullptr;   // block feeding the input; null when unwired
        float average = 0.0f;
        float last = 0.0f;                // last reported value
        uint8_t changed = 0;
        int index = 0;                    // plug index
    };

    static ug_base* CreateInstance() { return new ug_control_plugs(); }
    ug_base* Create() override { return new ug_control_plugs(); }
    const char* GetClassName() const override { return "ug_control_plugs"; }

    void ListPins(PinList& pins) override;
    void SetupPlugs() override;
    void Open() override;
    void OnPlugStateChange(uint32_t time, Connector* from, int state) override;

    // Read by the panel side when it handles "refr" (GUI thread).
    const std::vector<Meter>& Meters() const noexcept { return meters_; }
    int Period() const noexcept { return period_; }

private:
    static constexpr int kChecksPerSecond = 10;

    void Average(int offset, int count);
    static void CheckLevels(ug_base* module);
    void ScheduleCheck(uint32_t time);

    uint8_t all_inputs_static_ = 0;
    uint8_t stop_after_check_ = 0;
    uint8_t check_scheduled_ = 0;
    int period_ = 0;
    std::vector<Meter> meters_;
};
