// Host chunks (effSetChunk, program and bank form) on the running level
// effect: a block is applied whole or refused, and the plug-in plays on.
// Input: one byte (bit 0: program form), then the chunk.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/vst2/Opcodes.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {
constexpr int32_t kBlock = 64;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    static vn::fuzz::HostedPlugin plugin(vn::fuzz::LevelProjectBytes());
    static const bool started = (plugin.Start(kBlock), true);
    (void)started;
    std::vector<uint8_t> chunk(data + 1, data + size);
    plugin.Dispatch(effSetChunk, data[0] & 1, static_cast<intptr_t>(chunk.size()), chunk.data());
    plugin.Process(kBlock, {});
    void* out = nullptr;
    plugin.Dispatch(effGetChunk, data[0] & 1, 0, &out);
    return 0;
}
