#include "modules/utility/WaveShapeCurve.h"

namespace {

constexpr float kGridToUnit = 0.01f;  // grid units (0 to 100) to units of 10 V
constexpr float kCentre = 0.5f;

// The integer part of a table position, limited to [0, 512]; NaN gives 0.
int EntriesBefore(float end) noexcept
{
    if (!(end > 0.0f)) return 0;
    if (end >= static_cast<float>(kShapeLastEntry)) return kShapeLastEntry;
    return static_cast<int>(end);
}

// Infinite and NaN entries become 0, and so do tiny ones (the tables of the
// instance hold no subnormal values).
void CleanEntries(float* table) noexcept
{
    constexpr float kTiny = 1e-20f;
    for (int i = 0; i <= kShapeLastEntry; ++i)
        if (!std::isfinite(table[i]) || std::fabs(table[i]) < kTiny) table[i] = 0.0f;
}

}  // namespace

void BuildPointCurve(const WaveShapePoints& points, float* table) noexcept
{
    int i = 0;
    float start = 0.0f;  // table position of the segment's first point
    for (size_t k = 0; k + 1 < points.size(); ++k) {
        const float end = points[k + 1].x * static_cast<float>(kShapeLastEntry) * kGridToUnit;
        // The slope runs from the next entry to write, not from the segment's
        // start: the grid is drawn this way and stored curves rely on it.
        const float slope = kGridToUnit * (points[k + 1].y - points[k].y) / (static_cast<float>(i) - end);
        const float offset = kCentre - kGridToUnit * points[k].y - slope * start;
        for (const int n = EntriesBefore(end); i < n; ++i) table[i] = static_cast<float>(i) * slope + offset;
        start = end;
    }
    table[kShapeLastEntry] = 2.0f * table[kShapeLastEntry - 1] - table[kShapeLastEntry - 2];
    CleanEntries(table);
}

void BuildFormulaCurve(std::u16string_view formula, float* table) noexcept
{
    constexpr double kStep = 1.0 / kShapeLastEntry;
    constexpr double kVoltsPerUnit = 10.0;
    constexpr float kUnitsPerVolt = 0.1f;
    NarrowFormula narrow;
    ToNarrowFormula(formula, narrow);
    for (int i = 0; i <= kShapeLastEntry; ++i) {
        const auto volts = static_cast<float>((i * kStep - 0.5) * kVoltsPerUnit);
        table[i] = kUnitsPerVolt * EvaluateNarrowFormula(narrow.View(), volts);
    }
    CleanEntries(table);
}
