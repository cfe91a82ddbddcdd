#pragma once
// Test helper: small SoundFont 2 banks written from a description, for the
// cases a real bank does not show (layers, global zones, ranges, stereo
// pairs, loops, damaged addresses).
#include <cstdint>
#include <string>
#include <vector>

#include "testkit/RiffBytes.h"

namespace vn::testkit {

struct SfGen {
    uint16_t number;
    int16_t amount;
};
// Generator helpers: a range and a plain value.
inline SfGen SfRange(uint16_t number, int low, int high)
{
    return {number, static_cast<int16_t>(static_cast<uint16_t>(low | high << 8))};
}

struct SfSample {
    std::string name = "sample";
    std::vector<int16_t> points;
    uint32_t loop_start = 0;  // relative to the sample's first point
    uint32_t loop_end = 0;
    uint32_t rate = 44100;
    uint8_t key = 60;
    int8_t correction = 0;
    uint16_t link = 0;
    uint16_t type = 1;  // mono
};

// A zone is its generators in file order: an instrument zone that plays
// ends with generator 53 (sample), a preset zone with 41 (instrument).
struct SfZone {
    std::vector<SfGen> gens;
};
struct SfInstrument {
    std::string name = "instrument";
    std::vector<SfZone> zones;
};
struct SfPreset {
    std::string name = "preset";
    uint16_t program = 0;
    uint16_t bank = 0;
    std::vector<SfZone> zones;
};

struct SoundFontBuilder {
    std::vector<SfSample> samples;
    std::vector<SfInstrument> instruments;
    std::vector<SfPreset> presets;

    // The whole "sfbk" file. Each sample is followed by 46 zero points, as
    // the format asks; sample headers give absolute addresses.
    Bytes Build() const;
    // The first point of sample i in the file's sample data.
    uint32_t SampleStart(size_t i) const;
};

// A preset whose one zone plays one instrument whose one zone plays sample.
SoundFontBuilder OneSampleBank(const SfSample& sample, const std::vector<SfGen>& instrument_gens = {});

}  // namespace vn::testkit
