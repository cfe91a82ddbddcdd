/*
 * Asks the host for its process level through the module's audio master, and answers false when
 * there is no master or no host.
 */
#include "modules/files/OfflineRendering.h"

#include "engine/EngineHost.h"
#include "engine/VnAudioMaster.h"
#include "engine/ug_base.h"
#include "platform/vst2/Opcodes.h"

bool HostRendersOffline(const ug_base& module) noexcept
{
    VnAudioMaster* master = module.AudioMaster();
    EngineHost* host = master ? master->GetHost() : nullptr;
    return host && host->CallHost(audioMasterGetCurrentProcessLevel, 0, 0, nullptr, 0.0f) == kVstProcessLevelOffline;
}
