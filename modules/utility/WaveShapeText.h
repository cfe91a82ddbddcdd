#pragma once
// The texts of the wave shapers' "shape" pin, shared by the processing
// modules and their panel controls. Numbers are read and written in the "C"
// locale, whatever the process locale. Any thread; reading and evaluating
// allocate nothing (the audio thread builds its curve table with them).
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

// A curve point on the 0 to 100 grid: x = (input volts + 5) x 10 from the
// left, y = (5 - output volts) x 10 from the top.
struct WaveShapePoint {
    float x = 0.0f;
    float y = 0.0f;
    bool operator==(const WaveShapePoint&) const = default;
};

inline constexpr size_t kWaveShapePointCount = 11;
using WaveShapePoints = std::array<WaveShapePoint, kWaveShapePointCount>;

// Reads "(x,y)" volt pairs into the points in order, at most eleven; points
// the text has no pair for keep their values. An empty or invalid number,
// or one too large for a float, reads as 0. Values are not limited to the
// grid and need not rise from left to right.
void ParseWaveShapePoints(std::u16string_view text, WaveShapePoints& points) noexcept;

// The text form of the points: "(%3.1f,%3.1f)" of each point's volts, in
// order, with nothing between them.
std::u16string FormatWaveShapePoints(const WaveShapePoints& points);

// Characters of a formula that are evaluated; a longer one is cut (never
// inside a character).
inline constexpr size_t kFormulaLength = 199;

// A formula in the system's code page (UTF-8), cut to kFormulaLength bytes.
struct NarrowFormula {
    std::array<char, kFormulaLength + 1> text{};
    size_t size = 0;
    std::string_view View() const noexcept { return {text.data(), size}; }
};
void ToNarrowFormula(std::u16string_view formula, NarrowFormula& out) noexcept;

// The formula's value with the variable "x" set, as a float: 0 when it
// cannot be evaluated or gives NaN. A new evaluator parses it each time.
float EvaluateWaveShapeFormula(std::u16string_view formula, double x) noexcept;
// The same for a formula already in narrow text.
float EvaluateNarrowFormula(std::string_view formula, double x) noexcept;
