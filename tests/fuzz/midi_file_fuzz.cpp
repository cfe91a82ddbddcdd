// vnhost's Standard MIDI File reader: any bytes give events or an error.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/vnhost/MidiFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> file(data, data + size);
    std::vector<TimedMidi> events;
    std::string error;
    ReadStandardMidiFile(file, events, error);
    return 0;
}
