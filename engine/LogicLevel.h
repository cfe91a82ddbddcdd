#pragma once
// The logic-level convention of the patch (1.0 = 10 V): an input reads true
// above 3.33 V and false below 1.67 V, keeping its level in between; an
// output writes 5 V for true and 0 V for false. Inline, so per-sample loops
// pay no call.

// A false level turns true above this.
inline constexpr float kLogicHighThreshold = 0.33333334f;
// A true level turns false below this.
inline constexpr float kLogicLowThreshold = 0.16666667f;
inline constexpr float kLogicTrue = 0.5f;
inline constexpr float kLogicFalse = 0.0f;

constexpr float LogicOutput(bool level) noexcept
{
    return level ? kLogicTrue : kLogicFalse;
}

// Applies the hysteresis to one sample; true when the level changed.
constexpr bool UpdateLogicLevel(float sample, bool& level) noexcept
{
    if (level ? sample < kLogicLowThreshold : sample > kLogicHighThreshold) {
        level = !level;
        return true;
    }
    return false;
}
