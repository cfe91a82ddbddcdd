#pragma once
// What the SoundFont modules share: the bank they play from (one reference
// held), the zone that sounds and the 8.24 fixed-point walk through its
// sample points, read through the engine's 8-tap windowed-sinc table.
#include <atomic>
#include <cstdint>
#include <memory>

#include "modules/generators/SoundFontBank.h"
#include "platform/text/CString.h"

class ug_base;
class ULookup;

// The panel part of a SoundFont module as its processing objects see it
// (the panel controls implement it; without one the processing object
// loads the bank its stored file name names).
class SoundFontPanel {
public:
    struct ChannelChoice {
        int program = -1;
        int bank = 0;
        bool enabled = true;
    };
    virtual ~SoundFontPanel() = default;
    // GUI thread, while the engine is built: the bank the panel holds, or null.
    virtual std::shared_ptr<SoundFontBank> GetBank() = 0;
    // Any thread: the MIDI channel being edited (0..15).
    virtual int EditedChannel() const = 0;
    // Audio thread, after the panel's notification 1: its table entry.
    virtual ChannelChoice GetChannelChoice(int channel) const = 0;
};

// The playing position in a zone's sample.
struct SampleWalk {
    const int16_t* points = nullptr;  // the bank's points; not owned
    uint32_t position = 0;            // point index of the main sample
    uint32_t fraction = 0;            // below 2^24
    uint32_t increment = 0;           // points per output sample x 2^24
    uint32_t loop_start = 0, loop_end = 0, sample_end = 0;
    uint32_t stage_end = 0;  // the loop end while looping, the sample end otherwise
    int32_t partner_offset = 0;
    uint8_t mode = MODE_NO_LOOP;
    bool stereo = false;
    bool first = true;  // the first output sample plays the start point

    // One output sample's step; false when the sample has ended.
    bool Advance(bool held) noexcept
    {
        if (first) {
            first = false;
            return true;
        }
        fraction += increment;
        if (fraction <= 0xFFFFFFu) return true;
        position += fraction >> 24;
        fraction &= 0xFFFFFFu;
        if (position < stage_end) return true;
        if (mode == MODE_NO_LOOP || (mode == MODE_LOOP_WHILE_HELD && !held)) {
            stage_end = sample_end;
            return position < sample_end;
        }
        position = loop_start + (position - loop_end) % (loop_end - loop_start);
        return true;
    }
};

class ug_soundfont_user {
public:
    // Above this the 8.24 step could overflow: 128 points per output sample.
    static constexpr uint32_t kMaxIncrement = 128u << 24;
    static constexpr int kPhaseShift = 19;  // fraction bits below the table row
    static constexpr uint32_t kWeightMask = 0x7FFFF;
    static constexpr float kWeightScale = 524288.0f;  // 2^19
    // The two weights (2^19 in all) times the points (2^15 full scale) to
    // the output: a full-scale point gives 0.25 (2.5 V).
    static constexpr float kOutputScale = 1.0f / 68719476736.0f;  // 2^-36

    virtual ~ug_soundfont_user();

    // Before the engine starts (tests, tools): the bank to play, in place of
    // the panel's or the stored file name's.
    void SetBank(std::shared_ptr<SoundFontBank> bank) { given_bank_ = std::move(bank); }
    const SoundFontBank* Bank() const noexcept { return bank_.get(); }
    const Jzone* Zone() const noexcept { return zone_; }
    // Set on the prototype when a note chose a zone whose sample is in ROM.
    int RomWarning() const noexcept { return rom_warning_.load(std::memory_order_relaxed); }

    // A float multiple of 2^24 as an increment, limited to [0, kMaxIncrement].
    static uint32_t ToIncrement(float points_per_sample) noexcept;

protected:
    // GUI thread, from Open: takes the panel's bank, the given one, the
    // prototype's (voice copies) or loads the one the module's stored "File
    // Name" (else `fallback_name`) names, reporting what fails; then sets
    // channel 10 to the drum bank.
    void AttachBank(ug_base& self, const CString& fallback_name);
    void ReleaseBank() noexcept { bank_.reset(); }
    SoundFontPanel* Panel(ug_base& self) const;

    enum class ZoneChoice { NONE, ROM, PLAYABLE };
    // Audio thread: the zone for the key and velocity on the channel. A
    // playable one sets the walk to its start; one whose sample is in ROM
    // sets the prototype's ROM warning and is not kept.
    ZoneChoice SelectZone(int channel, int key, int velocity) noexcept;
    void ClearRomWarning(ug_base& self) noexcept;
    void SetRomWarning(ug_base& self) noexcept;

    // The interpolated value at the walk's main (or partner) point.
    float Interpolate(const int16_t* p, uint32_t fraction) const noexcept
    {
        const float* a = table_ + (fraction >> kPhaseShift) * 8;
        const float* b = a + 8;
        float sa = 0.0f, sb = 0.0f;
        for (int i = 0; i < 8; ++i) sa += a[i] * static_cast<float>(p[i - 3]);
        for (int i = 0; i < 8; ++i) sb += b[i] * static_cast<float>(p[i - 3]);
        const auto w = static_cast<float>(fraction & kWeightMask);
        return ((kWeightScale - w) * sa + w * sb) * kOutputScale;
    }
    float Main() const noexcept { return Interpolate(walk_.points + walk_.position, walk_.fraction); }
    float Partner() const noexcept
    {
        return Interpolate(walk_.points + walk_.position + walk_.partner_offset, walk_.fraction);
    }
    void TakeInterpolationTable(ug_base& self);

    const Jzone* zone_ = nullptr;
    SampleWalk walk_;
    std::shared_ptr<SoundFontBank> bank_;
    std::shared_ptr<SoundFontBank> given_bank_;
    std::shared_ptr<ULookup> table_holder_;
    const float* table_ = nullptr;
    ug_soundfont_user* prototype_ = this;  // the module the voices were copied from
    std::atomic<int> rom_warning_{0};
};
