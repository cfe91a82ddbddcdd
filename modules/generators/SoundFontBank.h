#pragma once
// One SoundFont 2 bank in memory: its sample points, its presets, and for
// every preset the flat list of playable zones (Jzone), each with every
// generator value resolved and its sample addresses checked against the
// sample data. The zones are built once when the bank loads and never
// change afterwards, so a voice can keep reading its zone however the
// channels' presets change. Each of 16 MIDI channels picks one preset.
//
// Threads: Load on any one thread before the bank is shared; the channel
// operations and FindZone from the audio thread (lock-free, no allocation);
// names, checks and the channel table from the GUI thread.
#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/text/CString.h"

class CFile;

// Generator numbers of the format that the bank and the players use.
enum SoundFontGenerator : int {
    GEN_START_OFFSET = 0,
    GEN_END_OFFSET = 1,
    GEN_LOOP_START_OFFSET = 2,
    GEN_LOOP_END_OFFSET = 3,
    GEN_START_COARSE_OFFSET = 4,
    GEN_INITIAL_FILTER_CUTOFF = 8,
    GEN_END_COARSE_OFFSET = 12,
    GEN_MOD_LFO_DELAY = 21,
    GEN_VIB_LFO_DELAY = 23,
    GEN_MOD_ENV_DELAY = 25,
    GEN_MOD_ENV_ATTACK = 26,
    GEN_MOD_ENV_HOLD = 27,
    GEN_MOD_ENV_DECAY = 28,
    GEN_MOD_ENV_RELEASE = 30,
    GEN_VOL_ENV_DELAY = 33,
    GEN_VOL_ENV_ATTACK = 34,
    GEN_VOL_ENV_HOLD = 35,
    GEN_VOL_ENV_DECAY = 36,
    GEN_VOL_ENV_SUSTAIN = 37,
    GEN_VOL_ENV_RELEASE = 38,
    GEN_INSTRUMENT = 41,
    GEN_KEY_RANGE = 43,
    GEN_VELOCITY_RANGE = 44,
    GEN_LOOP_START_COARSE_OFFSET = 45,
    GEN_FIXED_KEY = 46,
    GEN_FIXED_VELOCITY = 47,
    GEN_LOOP_END_COARSE_OFFSET = 50,
    GEN_COARSE_TUNE = 51,
    GEN_FINE_TUNE = 52,
    GEN_SAMPLE_ID = 53,
    GEN_SAMPLE_MODES = 54,
    GEN_SCALE_TUNING = 56,
    GEN_OVERRIDING_ROOT_KEY = 58,
    kGeneratorCount = 60,
};

// Sample type bits of a sample header.
enum SoundFontSampleType : uint16_t {
    SAMPLE_MONO = 0x1,
    SAMPLE_RIGHT = 0x2,
    SAMPLE_LEFT = 0x4,
    SAMPLE_LINKED = 0x8,
    SAMPLE_ROM = 0x8000,
};

// Sample modes (generator 54, low two bits).
enum SoundFontSampleMode : uint8_t {
    MODE_NO_LOOP = 0,
    MODE_LOOP = 1,
    MODE_RESERVED = 2,  // plays like MODE_NO_LOOP
    MODE_LOOP_WHILE_HELD = 3,
};

// A sample header as stored (46 bytes in the file).
struct SoundFontSampleHeader {
    std::string name;  // up to 20 characters
    uint32_t start = 0, end = 0, loop_start = 0, loop_end = 0;
    uint32_t sample_rate = 0;
    uint8_t recorded_key = 60;
    int8_t pitch_correction = 0;  // cents
    uint16_t link = 0;
    uint16_t type = 0;
};

// Where a zone plays in the bank's sample points, checked: every address
// lies inside the sample data, the loop inside the sample.
struct ZoneSample {
    uint32_t start = 0;           // first point
    uint32_t end = 0;             // one past the last point
    uint32_t loop_start = 0;      // first point of the loop
    uint32_t loop_end = 0;        // one past the loop; the sample end when it does not loop
    int32_t partner_offset = 0;   // partner start minus main start, for a stereo pair
    bool stereo = false;          // main is the right sample, the partner the left
    bool rom = false;             // the sample lives in a ROM the bank does not hold
    uint8_t mode = MODE_NO_LOOP;  // MODE_NO_LOOP, MODE_LOOP or MODE_LOOP_WHILE_HELD
    uint32_t sample_rate = 0;     // Hz, above 0
    uint8_t recorded_key = 60;
    int8_t pitch_correction = 0;  // cents
};

// A playable zone: the MIDI channel it was built for and the 60 generator
// values (ranges as low byte = lowest, high byte = highest), with its
// sample resolved.
struct Jzone {
    Jzone() { SetDefaults(); }
    void SetDefaults() noexcept;
    int GetGenerator(int number) const noexcept;
    void SetGenerator(int number, int value) noexcept;  // numbers of 60 and above are ignored
    int RangeLow(int number) const noexcept { return GetGenerator(number) & 0xFF; }
    int RangeHigh(int number) const noexcept { return (GetGenerator(number) >> 8) & 0xFF; }
    bool Holds(int key, int velocity) const noexcept;

    int16_t midi_channel = -1;
    std::array<int16_t, kGeneratorCount> generators{};
    ZoneSample sample;
    // The zone's volume envelope times in timecents, limited to the format's
    // range, and the sustain level (0..1).
    int16_t attack = -12000, decay = -12000, release = -12000;
    float sustain_level = 1.0f;
};

class SoundFontBank {
public:
    static constexpr int kChannels = 16;
    static constexpr int kDrumChannel = 9;
    static constexpr int kDrumBank = 128;
    // Zero points before and after the sample data, so that interpolation
    // taps around the first and last points stay inside the array.
    static constexpr int kGuardPoints = 8;

    enum class LoadStatus {
        OK,
        NOT_A_BANK,  // not RIFF "sfbk", or a required chunk missing
        DAMAGED,     // sizes beyond the file, or tables that point outside themselves
    };

    // One channel of the channel table: its preset and whether the player
    // passes its MIDI on.
    struct ChannelEntry {
        std::atomic<int16_t> program{-1};  // -1 none, else 0..127
        std::atomic<uint8_t> bank{255};
        std::atomic<uint8_t> enabled{1};
        std::atomic<int32_t> preset{-1};  // index into the presets, -1 none
    };

    SoundFontBank();
    SoundFontBank(const SoundFontBank&) = delete;
    SoundFontBank& operator=(const SoundFontBank&) = delete;

    // Reads a bank from a file (on disk or in memory). On anything but OK
    // the bank holds nothing.
    LoadStatus Load(CFile& file);
    void Unload();
    bool IsLoaded() const noexcept { return !presets_.empty() || !samples_.empty(); }
    // Zones refused at load because their addresses fall outside the sample
    // data or their sample header is unusable; their notes stay silent.
    int RefusedZones() const noexcept { return refused_zones_; }

    // --- presets (any thread once loaded) ---
    int PresetCount() const noexcept { return static_cast<int>(presets_.size()); }
    int PresetBank(int index) const noexcept { return presets_[static_cast<size_t>(index)].bank; }
    int PresetProgram(int index) const noexcept { return presets_[static_cast<size_t>(index)].program; }
    const std::vector<Jzone>& PresetZones(int index) const noexcept
    {
        return presets_[static_cast<size_t>(index)].zones;
    }
    // Index of the first preset with that bank and program number, or -1.
    int FindPreset(int bank, int program) const noexcept;
    CString GetPresetName(int bank, int program) const;
    // 1 absent or without zones, 0 when a zone plays a RAM sample, 2 when
    // every zone's sample is in ROM.
    int CheckPreset(int bank, int program) const noexcept;
    bool IsRomOnlyBank(int bank) const noexcept;

    // --- channels (audio thread, or the GUI thread while the engine is stopped) ---
    void SetChannelPreset(int channel, int program) noexcept;
    void SetChannelBank(int channel, int bank) noexcept;
    // The last zone of the channel's preset whose ranges hold the key and
    // the velocity; null when none.
    const Jzone* FindZone(int channel, int key, int velocity) const noexcept;
    ChannelEntry& Channel(int channel) noexcept { return channels_[static_cast<size_t>(channel & 15)]; }
    const ChannelEntry& Channel(int channel) const noexcept { return channels_[static_cast<size_t>(channel & 15)]; }

    // --- samples ---
    // The sample points (16-bit mono), with kGuardPoints zeros on both sides
    // of the pointer.
    const int16_t* Points() const noexcept { return samples_.data() + kGuardPoints; }
    uint32_t PointCount() const noexcept { return point_count_; }
    int SampleHeaderCount() const noexcept { return static_cast<int>(sample_headers_.size()); }
    const SoundFontSampleHeader& GetSampleHeader(int index) const noexcept
    {
        return sample_headers_[static_cast<size_t>(index)];
    }

private:
    struct Preset {
        std::string name;
        int bank = 0;
        int program = 0;
        std::vector<Jzone> zones;
        bool reaches_ram = false;
        bool reaches_rom = false;
    };
    void BuildChannelZones(int channel, int bank, int program) noexcept;

    std::vector<int16_t> samples_;  // guard, points, guard
    uint32_t point_count_ = 0;
    std::vector<SoundFontSampleHeader> sample_headers_;  // without the terminal record
    std::vector<Preset> presets_;
    int refused_zones_ = 0;
    std::array<ChannelEntry, kChannels> channels_;
};

// Samples (at the engine rate) of an envelope stage of `timecents`:
// 2^(timecents / 1200) seconds, at least one.
float EnvelopeStageSamples(int timecents, float sample_rate) noexcept;
