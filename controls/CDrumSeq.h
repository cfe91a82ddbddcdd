#pragma once
// Document of the "Drum Sequencer" module: for each of 32 patterns, 32 step
// words whose bit k (1 to 16) plays drum row k of a fixed drum table, bit 0
// the accent (velocity 110 instead of 90). A step is a sixteenth note (six
// clocks); each drum note lasts one clock.
#include <array>
#include <atomic>
#include <cstdint>

#include "controls/CPattSeq.h"

class CDrumSeq : public CPattSeq {
    DECLARE_SERIAL(CDrumSeq)
public:
    static constexpr int kRows = 17;  // row 0 is the accent
    static constexpr uint32_t kAccentBit = 1;
    static constexpr int32_t kVelocity = 90;
    static constexpr int32_t kAccentVelocity = 110;

    struct Drum {
        int16_t note;
        const char16_t* short_name;
        const char16_t* name;
    };
    static constexpr std::array<Drum, kRows> kDrumTable{{
        {0, u"AC", u"Accent"},
        {35, u"BD", u"Kick"},
        {38, u"SD", u"Elec Snare"},
        {45, u"LT", u"Low tom"},
        {47, u"MT", u"Mid tom"},
        {50, u"HT", u"Hi tom"},
        {37, u"RS", u"Rim shot"},
        {39, u"CP", u"Clap"},
        {56, u"CB", u"Cow Bell"},
        {49, u"CR", u"Crash"},
        {51, u"RD", u"Ride"},
        {42, u"CH", u"Closed HH"},
        {46, u"OH", u"Open HH"},
        {62, u"HC", u"High Conga"},
        {64, u"LC", u"Low Conga"},
        {54, u"TB", u"Tamb"},
        {75, u"CL", u"Claves"},
    }};
    // A kick on steps 0, 4, 8 and 12, a snare with it on 4 and 12, the open
    // hi-hat on 2, 6, 10 and 14.
    static constexpr std::array<uint32_t, kMaxSteps> kDefaultPattern{0x2, 0, 0x1000, 0, 0x6, 0, 0x1000, 0,
                                                                     0x2, 0, 0x1000, 0, 0x6, 0, 0x1000, 0};

    CDrumSeq();
    explicit CDrumSeq(Module_Info* type);
    static CUG* CreateInstance(Module_Info* type) { return new CDrumSeq(type); }

    void Serialize(CArchive& ar) override;

    void OnPatternChanged(bool invalid) override;
    void CopyPattern(int from, int first, int last) override;
    void NotifyDsp(int pattern) override;
    void SelectDrum(int row) override;
    void ClearPattern(bool flag) override;
    void BuildMidiPattern(int32_t pattern, MidiBar& bar) noexcept override;

    int32_t GetSelectedDrum() const noexcept { return selected_drum_; }
    uint32_t GetStep(int pattern, int step) const;
    void SetStep(int pattern, int step, uint32_t word);
    int16_t GetDrumNote(int row) const { return drum_notes_.at(static_cast<size_t>(row)); }

private:
    void Init();

    int32_t selected_drum_ = 1;
    std::array<std::array<std::atomic<uint32_t>, kMaxSteps>, kPatterns> steps_{};
    std::array<int16_t, kRows> drum_notes_{};
};
