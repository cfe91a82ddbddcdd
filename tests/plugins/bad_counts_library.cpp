// Exports VSTPluginMain returning a well-formed record that reports a
// negative number of outputs.

#include "platform/vst2/AEffect.h"
#include "platform/vst2/Opcodes.h"

namespace {

AEffect g_record{};
int g_closes = 0;

intptr_t Dispatch(AEffect*, int32_t opcode, intptr_t, intptr_t, void*, float)
{
    if (opcode == effClose) ++g_closes;
    return 0;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback)
{
    g_record.magic = kEffectMagic;
    g_record.dispatcher = &Dispatch;
    g_record.numInputs = 2;
    g_record.numOutputs = -5;
    return &g_record;
}

// Times effClose was sent since the library was loaded.
extern "C" __attribute__((visibility("default"))) int vn_test_bad_counts_closes()
{
    return g_closes;
}
