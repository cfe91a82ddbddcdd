#pragma once
// A Standard MIDI File read into memory and checked whole, ready for the
// player: made on the GUI thread while the engine opens, or on the player's
// loader thread; handed to the audio thread, which only reads it.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "modules/midi/StandardMidiFile.h"

class EngineHost;

struct MidiFileImage {
    // Tracks the player keeps; further tracks of a file are not played.
    static constexpr size_t kMaxTracks = 50;
    // Larger files are refused: no Standard MIDI File of music comes near.
    static constexpr size_t kMaxBytes = 16u << 20;

    std::u16string name;  // as the pin gave it
    std::vector<uint8_t> bytes;
    smf::Layout layout;
    uint64_t last_tick = 0;  // of the latest event of any track
    bool playable = false;   // every track read through without damage
    bool halt = false;       // not a Standard MIDI File: the engine stops
    // What to tell the user, each "title : text", shown once when the image
    // is taken up.
    std::vector<std::u16string> messages;
};

// Opens the file through the host (the data folder, then the project's own
// files; ".mid" added to a name without extension), reads and checks it.
// An empty name gives an image that plays nothing and says nothing. Never
// throws. Not on the audio thread.
std::unique_ptr<MidiFileImage> LoadMidiFileImage(EngineHost* host, std::u16string_view name, std::u16string_view title);

// The same for bytes already in memory.
std::unique_ptr<MidiFileImage> MidiFileImageFromBytes(std::vector<uint8_t> bytes, std::u16string_view name,
                                                      std::u16string_view title);
