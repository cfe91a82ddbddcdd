// The engine library's only exported symbols: its VST 2 entry, as
// VSTPluginMain and as main.
#include "platform/vst2/PluginEntry.h"
#include "shell/VnVstEntry.h"

VN_VST2_EXPORT_ENTRY(VnVstMain)
