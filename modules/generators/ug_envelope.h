#pragma once
#include <array>

#include "modules/generators/ug_envelope_base.h"

// An envelope whose segment rates and target levels come from input pins
// ("ADSR", "8 Stage Env"). A segment without a level pin ramps to a fixed
// level; the end segment always ramps to 0.
class ug_envelope : public ug_envelope_base {
public:
    static constexpr int kMaxSegments = 8;

    ug_envelope();
    void OnPlugStateChange(uint32_t time, Connector* from, int state) noexcept override;

protected:
    void SetupSegment() noexcept override;

    std::array<float, kMaxSegments> fixed_level_{};  // for segments without a level pin
    std::array<UPlug*, kMaxSegments> rate_pin_{};
    std::array<UPlug*, kMaxSegments> level_pin_{};  // null: the fixed level

private:
    bool IsSegment(int segment) const noexcept { return segment >= 0 && segment < kMaxSegments; }
};
