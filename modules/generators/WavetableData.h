#pragma once
// The band-limited sets as the build computed them from their recipes
// (ComputeWavetableSet): tools/vnwavetables writes the definitions, with
// each value as the bits of its float, so that they are those values bit
// for bit.
#include <array>
#include <cstdint>
#include <span>

#include "modules/generators/WavetableRecipes.h"

struct StoredWavetable {
    uint32_t switchDownIncrement;
    uint32_t maxIncrement;
    uint32_t minIncrement;
    std::array<uint32_t, kWaveTableEntries> bits;
};

// The stored set of a recipe, richest table first: sine and triangle plain,
// saw smoothed and plain, cosine smoothed; empty for any other.
std::span<const StoredWavetable> StoredWavetableSet(WaveRecipe recipe, bool smoothing) noexcept;
