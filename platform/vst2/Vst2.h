#pragma once
// The whole VST 2 binary interface and the plug-in base classes.

#include "platform/vst2/AEffEditor.h"
#include "platform/vst2/AEffect.h"
#include "platform/vst2/AudioEffect.h"
#include "platform/vst2/AudioEffectX.h"
#include "platform/vst2/Opcodes.h"
#include "platform/vst2/PluginEntry.h"
#include "platform/vst2/VstEvents.h"
#include "platform/vst2/VstProperties.h"
#include "platform/vst2/VstSpeakers.h"
#include "platform/vst2/VstTimeInfo.h"
