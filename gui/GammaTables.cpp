/*
 * Fills the shared tables once: levels raised to 2.2 and scaled to kLinearOne, then the midpoints
 * that LinearToLevel searches.
 */
#include "gui/GammaTables.h"

#include <cmath>

void InitGammaTables() noexcept
{
    GammaTableData& t = gamma_tables;
    if (t.filled) return;
    const float exponent = 2.2f;
    for (int i = 0; i < 256; ++i) {
        const float q = static_cast<float>(i) / 255.0f;
        const auto p = static_cast<float>(std::pow(static_cast<double>(q), static_cast<double>(exponent)));
        t.linear[static_cast<std::size_t>(i)] = static_cast<int>(static_cast<double>(p) * kLinearOne + 0.5);
    }
    t.midpoint[0] = 0;
    for (std::size_t i = 1; i < 256; ++i) t.midpoint[i] = (t.linear[i - 1] + t.linear[i]) / 2;
    // Set last, so a later call returns at once and keeps the tables.
    t.filled = true;
}
