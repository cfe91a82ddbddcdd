#pragma once
#include <memory>

class LookupTableRegistry;
class ULookup;

// The windowed-sinc interpolation kernel shared by the sample players: 8 taps
// with a squared-cosine window at 32 sub-positions per sample, taps of each
// phase stored in reverse, every block of 8 normalised to a sum of 1.
// 320 floats, entries 0..264 used; block 32 is phase 0 shifted by one tap.
inline constexpr int kSincPhases = 32;
inline constexpr int kSincTaps = 8;
inline constexpr int kSincTableSize = 320;
inline constexpr const char16_t* kSincTableName = u"Sine-C Interpolation";

// Fills the table and marks it initialised.
void FillSincInterpolationTable(ULookup& table);

// The instance's "Sine-C Interpolation" table (size tag -1), filled on first use.
std::shared_ptr<ULookup> GetInterpolationTable(LookupTableRegistry& registry);
