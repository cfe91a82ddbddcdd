#pragma once
#include "platform/vst2/AEffect.h"

// The library's entry: one new plug-in object per call, or null when the
// host answers 0 to the version request or the object cannot be built.
// Never throws.
AEffect* VnVstMain(audioMasterCallback host) noexcept;
