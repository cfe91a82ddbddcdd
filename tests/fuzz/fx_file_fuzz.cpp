// Program (fxp) and bank (fxb) files: the header parse checks every size,
// and a file that parses hands its chunk to the plug-in as a host would.
// Input: one byte (bit 0: program file), then the file.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "document/ProgramFile.h"
#include "platform/vst2/Opcodes.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    static vn::fuzz::HostedPlugin plugin(vn::fuzz::LevelProjectBytes());
    const bool program = (data[0] & 1) != 0;
    FxChunkFile parsed;
    const FxReadStatus status =
        ParseChunkFile(program ? FxFileKind::Program : FxFileKind::Bank, std::span(data + 1, size - 1), parsed);
    if (status != FxReadStatus::Ok) return 0;
    std::vector<uint8_t> chunk(parsed.chunk.begin(), parsed.chunk.end());
    if (!chunk.empty())
        plugin.Dispatch(effSetChunk, program ? 1 : 0, static_cast<intptr_t>(chunk.size()), chunk.data());
    return 0;
}
