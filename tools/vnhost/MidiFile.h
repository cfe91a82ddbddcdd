#pragma once
// Reading a Standard MIDI File (formats 0, 1 and 2) into timed messages.
// Every length and offset is checked; a damaged file gives an error text.

#include <cstdint>
#include <string>
#include <vector>

struct TimedMidi {
    double seconds = 0.0;
    std::vector<uint8_t> bytes;  // a channel message, or a system-exclusive dump starting with 0xF0
};

// Appends the file's channel and system-exclusive messages, in time order,
// to events. Tempo changes of every track apply to all tracks. Answers
// false with error set for a file that is not a well-formed SMF.
bool ReadStandardMidiFile(const std::vector<uint8_t>& file, std::vector<TimedMidi>& events, std::string& error);
