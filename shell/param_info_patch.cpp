#include "shell/param_info_patch.h"

#include "shell/VnVst.h"

bool param_info_patch::QueueForAudioThread(float value, VnAudioMaster& master)
{
    return QueueProgram(static_cast<int32_t>(value), master);
}

bool param_info_patch::QueueProgram(int32_t program, VnAudioMaster& master)
{
    program_.store(program);
    return QueueOnce(master);
}

void param_info_patch::ApplyOnAudioThread(VnAudioMaster& /*master*/) noexcept
{
    ClearQueued();
    if (plugin_ != nullptr) plugin_->ChangeProgramOnAudioThread(program_.load());
}
