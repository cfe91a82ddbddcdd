#include "shell/param_info_patch.h"

#include "engine/VnAudioMaster.h"
#include "shell/VnVst.h"

bool param_info_patch::QueueForAudioThread(float value, VnAudioMaster& master)
{
    return QueueProgram(static_cast<int32_t>(value), master);
}

bool param_info_patch::QueueProgram(int32_t program, VnAudioMaster& master)
{
    program_.store(program);
    int32_t expected = 0;
    if (!pending_.compare_exchange_strong(expected, 1)) return true;
    if (master.QueueHostParameter(this)) return true;
    pending_.store(0);
    return false;
}

void param_info_patch::ApplyOnAudioThread(VnAudioMaster& /*master*/) noexcept
{
    pending_.store(0);
    if (plugin_ != nullptr) plugin_->ChangeProgramOnAudioThread(program_.load());
}
