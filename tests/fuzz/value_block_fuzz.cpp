// The patch value block read by a loaded document's top container (no
// engine): applied whole or refused whole.
// Input: one byte (bit 0: program form), then the block.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "document/CContainer.h"
#include "shell/CVarnolaDocVST.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    vn::fuzz::QuietMessages();
    static const std::unique_ptr<CVarnolaDocVST> doc = [] {
        auto d = std::make_unique<CVarnolaDocVST>(nullptr);
        std::vector<uint8_t> bytes = vn::fuzz::LevelProjectBytes();
        d->ReadProject(bytes, "fuzz");
        return d;
    }();
    CContainer* top = doc->GetTopContainer();
    if (!top) return 0;
    std::vector<uint8_t> block(data + 1, data + size);
    top->SetChunk(block.data(), static_cast<int>(block.size()), (data[0] & 1) != 0);
    void* out = nullptr;
    top->GetChunk(&out, (data[0] & 1) != 0);
    return 0;
}
