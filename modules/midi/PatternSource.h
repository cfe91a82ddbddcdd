#pragma once
// What a pattern sequencer's processing object reads of its document: the
// pattern to play, the song chain, and a pattern rendered as a bar of MIDI
// events. The document (a pattern-sequencer control) implements it; the
// audio thread calls every operation, while the GUI thread edits the data,
// so an implementation keeps its data in atomics and never locks, waits or
// allocates here.
#include <cstdint>

class MidiBar;

class PatternSource {
public:
    static constexpr int kChainLength = 100;

    // The pattern chosen on the panel; negative for none.
    virtual int32_t CurrentPattern() const noexcept = 0;
    // Song mode: the bars follow the chain.
    virtual bool ChainMode() const noexcept = 0;
    // Entry 0..kChainLength-1 of the chain; negative entries end it.
    virtual int32_t ChainEntry(int position) const noexcept = 0;
    // Appends the pattern's events to the (empty) bar and sets its length.
    virtual void FillBar(int32_t pattern, MidiBar& bar) noexcept = 0;

protected:
    ~PatternSource() = default;
};
