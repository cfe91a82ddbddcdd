/*
 * Builds the interpolation kernel in three passes over one lookup table: raw windowed taps for 32
 * phases, a closing block copied from phase 0, then a division of each block by its own sum.
 * GetInterpolationTable asks the registry for the table and fills it only while its initialised
 * flag is unset; the flag is set last.
 */
#include "engine/SincInterpolationTable.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>

#include "engine/LookupTableRegistry.h"

namespace {
// A quotient whose double form is denormal is stored as 0.
bool IsTinyDenormal(double q)
{
    uint64_t bits;
    std::memcpy(&bits, &q, 8);
    const auto high = static_cast<uint32_t>(bits >> 32);
    return (high & 0x7FF00000u) == 0 && (high & 0x000FFFFFu) != 0;
}
}  // namespace

void FillSincInterpolationTable(ULookup& table)
{
    table.SetSize(kSincTableSize);
    constexpr double pi = std::numbers::pi;
    for (int j = 0; j < kSincPhases; ++j) {
        for (int k = 0; k < kSincTaps; ++k) {
            // b is the distance from the kernel's centre in 1/32 sample, from -128 to 127. Phase
            // 0, tap 4 gives 0, where sin(x)/x would divide by zero, so the value stays 1.
            const int b = j - 128 + 32 * k;
            double value = 1.0;
            if (b != 0) {
                const double x = b * pi / 32.0;
                const double w = std::cos(b * pi / 256.0);
                value = (std::sin(x) / x) * w * w;
            }
            table.SetValue(8 * j + (7 - k), static_cast<float>(value));
        }
    }
    table.SetValue(256, 0.0f);
    for (int i = 0; i < kSincTaps; ++i) table.SetValue(257 + i, table.GetValue(i));

    // The copy above took raw taps, so block 32 (256..263) needs its own scaling.
    for (int block = 0; block <= kSincPhases; ++block) {
        float sum = 0.0f;
        for (int i = 0; i < kSincTaps; ++i) sum += table.GetValue(8 * block + i);
        for (int i = 0; i < kSincTaps; ++i) {
            const int at = 8 * block + i;
            const double q = static_cast<double>(table.GetValue(at)) / static_cast<double>(sum);
            table.SetValue(at, IsTinyDenormal(q) ? 0.0f : static_cast<float>(q));
        }
    }
    table.initialised = true;
}

std::shared_ptr<ULookup> GetInterpolationTable(LookupTableRegistry& registry)
{
    auto table = registry.FindOrCreate(CString(kSincTableName), -1);
    if (!table->initialised) FillSincInterpolationTable(*table);
    return table;
}
