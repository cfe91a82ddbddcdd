// Exports only main (under its assembler name), returning a record whose
// magic is wrong.

#include "platform/vst2/AEffect.h"

namespace {

AEffect g_record{};

AEffect* Entry(audioMasterCallback)
{
    g_record.magic = VstFourCC('V', 's', 't', 'X');
    return &g_record;
}

}  // namespace

extern "C" __attribute__((visibility("default"), used)) AEffect* vn_test_bad_magic_main(
    audioMasterCallback host) __asm__("main");
extern "C" AEffect* vn_test_bad_magic_main(audioMasterCallback host)
{
    return Entry(host);
}
