// The project reader on any bytes: a document read either keeps a sound
// project or refuses it; nothing leaks, crashes or escapes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "shell/CVarnolaDocVST.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vn::fuzz::QuietMessages();
    std::vector<uint8_t> bytes(data, data + size);
    CVarnolaDocVST doc(nullptr);
    doc.ReadProject(bytes, "fuzz");
    return 0;
}
