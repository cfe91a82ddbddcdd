#pragma once
// The document side shared by the pattern sequencers ("Step Sequencer",
// "Drum Sequencer"): 32 patterns with their lengths, the current pattern,
// the song (a chain of up to 100 pattern numbers played in song mode), the
// song position and the tempo. Subclasses keep the steps and render a
// pattern as a bar of MIDI events for the audio side.
//
// On the panel the sequencer is a childless ctl_step_seq that keeps its
// place; it keeps no values per program.
//
// Threads: edited on the GUI thread; the processing object reads the
// current pattern, the chain and the rendered bars on the audio thread
// (PatternSource), so every value it reads is an atomic, changed one at a
// time; what it publishes back (beat, song position) is read in Refresh.
#include <array>
#include <atomic>
#include <cstdint>

#include "controls/CControl.h"
#include "document/DocRect.h"
#include "modules/midi/PatternSource.h"

class ug_step_sequencer;

class CPattSeq : public CControl, public PatternSource {
    DECLARE_SERIAL(CPattSeq)
public:
    static constexpr int kPatterns = 32;
    static constexpr int kMaxSteps = 32;
    static constexpr int kDefaultLength = 16;
    // Values the archive's count covers: the chain, then the lengths.
    static constexpr int kStoredValues = kChainLength + kPatterns;
    // Clocks of a step (a sixteenth note) and of a bar that plays nothing.
    static constexpr int32_t kStepClocks = 6;
    static constexpr int32_t kEmptyBarClocks = 6;
    static constexpr float kDefaultTempo = 120.0f;
    // File versions that added fields.
    static constexpr int32_t kRectFirstVersion = 18;
    static constexpr int32_t kCurrentPatternVersion = 25;
    static constexpr int32_t kPanelRectVersion = 111000;
    enum Kind : int32_t { KIND_STEP = 0, KIND_DRUM = 1 };

    CPattSeq();
    CPattSeq(Module_Info* type, int32_t kind);

    // The module part, then the sequencer's fields (the panel rectangle
    // comes last, from version 111000 on).
    void Serialize(CArchive& ar) override;
    // In a panel view: a ctl_step_seq for this sequencer, owned by the visual.
    void CreatePanelObject(CVisualOb* parent, GuiPinOwnerMap* unused) override;
    bool IsEditable() override { return false; }
    // The CUG behaviour; then the processing object learns this document,
    // and in song mode the song starts from its first entry.
    ug_base* CreateDspModule() override;
    // The audio side's beat light and, in song mode, its song position.
    void Refresh() override;

    // Added operations (GUI thread).
    // The current pattern changed; invalid when the old or new one is negative.
    virtual void OnPatternChanged(bool /*invalid*/) {}
    // Copies pattern `from`'s length (and in subclasses its steps) onto
    // patterns first..last.
    virtual void CopyPattern(int from, int first, int last);
    // The pattern's data or the tempo changed: the audio side fetches anew.
    virtual void NotifyDsp(int /*pattern*/) {}
    virtual void SelectDrum(int /*row*/) {}
    // The current pattern's length, then NotifyDsp.
    virtual void SetPatternLength(int steps);
    // The current pattern (0..31) becomes 16 steps long; the flag changes nothing.
    virtual void ClearPattern(bool flag);
    // Audio thread: the events of one bar of the pattern; the bar's length.
    virtual void BuildMidiPattern(int32_t /*pattern*/, MidiBar& bar) noexcept;

    void SetCurrentPattern(int32_t n);
    int32_t GetCurrentPattern() const noexcept { return current_pattern_.load(std::memory_order_relaxed); }
    float GetTempo() const noexcept { return tempo_.load(std::memory_order_relaxed); }
    void SetTempo(float bpm);
    bool GetSongMode() const noexcept { return song_mode_.load(std::memory_order_relaxed); }
    void SetSongMode(bool on) noexcept { song_mode_.store(on, std::memory_order_relaxed); }
    int32_t GetChainEntry(int position) const noexcept;
    void SetChainEntry(int position, int32_t pattern) noexcept;
    int32_t GetPatternLength(int pattern) const noexcept;
    int32_t GetSongPosition() const noexcept { return song_position_; }
    float GetBeatLevel() const noexcept { return beat_level_; }
    int32_t GetKind() const noexcept { return kind_; }
    void SetPanelRect(const DocRect& r) noexcept { panel_rect_ = r; }

    // PatternSource (audio thread).
    int32_t CurrentPattern() const noexcept override { return GetCurrentPattern(); }
    bool ChainMode() const noexcept override { return GetSongMode(); }
    int32_t ChainEntry(int position) const noexcept override { return GetChainEntry(position); }
    void FillBar(int32_t pattern, MidiBar& bar) noexcept override { BuildMidiPattern(pattern, bar); }

protected:
    // Archive creation makes the plain kind; subclasses name their own.
    void SetKind(int32_t kind) noexcept { kind_ = kind; }
    static bool IsPattern(int32_t p) noexcept { return p >= 0 && p < kPatterns; }
    // The processing object, when the engine runs (GUI thread).
    ug_step_sequencer* Sequencer() const;
    // Marks the audio side's bars for fetching anew and gives it the tempo.
    void OnSequenceChanged();
    // Stores the current pattern's length (clamped to 0..32) without more.
    void StoreLength(int pattern, int32_t steps) noexcept;

    std::atomic<int32_t> current_pattern_{0};
    std::array<std::atomic<int32_t>, kPatterns> lengths_{};

private:
    int32_t song_position_ = 0;
    std::atomic<bool> song_mode_{false};
    std::atomic<float> tempo_{kDefaultTempo};
    std::array<std::atomic<int32_t>, kChainLength> chain_{};
    int32_t kind_ = KIND_STEP;
    float beat_level_ = 0.0f;
};
