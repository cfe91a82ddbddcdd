#pragma once
#include "shell/EffectProject.h"

// The default project of vn_vst.so: a stereo level stage ("Level", four
// programs) with MIDI passed through.
EffectProjectRecord DefaultEffectProject();
