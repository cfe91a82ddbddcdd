// The plug-in opened on any project bytes and run for a few blocks with MIDI:
// a project it accepts must play; the audio thread neither throws nor spins.
// Input: two bytes of block size, then the project; MIDI comes from the
// project bytes' tail.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "tests/fuzz/FuzzSupport.h"

namespace {
constexpr size_t kHeader = 2;
constexpr int kBlocks = 4;
constexpr size_t kMidiBytes = 32;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < kHeader) return 0;
    const int32_t block = 1 + ((data[0] | data[1] << 8) & 0x3FF);
    std::vector<uint8_t> project(data + kHeader, data + size);
    vn::fuzz::HostedPlugin plugin(project);
    if (!plugin.effect()) return 0;
    plugin.Start(block);
    const size_t tail = std::min(kMidiBytes, project.size());
    const std::span<const uint8_t> midi(project.data() + project.size() - tail, tail);
    for (int i = 0; i < kBlocks; ++i) plugin.Process(block, i == 0 ? midi : std::span<const uint8_t>());
    return 0;
}
