/*
 * Stores the latest program number and queues one entry for it; applying the entry hands that
 * number to the plug-in.
 */
#include "shell/param_info_patch.h"

#include "shell/VnVst.h"

bool param_info_patch::QueueForAudioThread(float value, HostParameterQueue& queue)
{
    // The cast drops the fraction: 3.7 selects program 3.
    return QueueProgram(static_cast<int32_t>(value), queue);
}

bool param_info_patch::QueueProgram(int32_t program, HostParameterQueue& queue)
{
    program_.store(program);
    return QueueOnce(queue);
}

void param_info_patch::ApplyOnAudioThread() noexcept
{
    ClearQueued();
    if (plugin_ != nullptr) plugin_->ChangeProgramOnAudioThread(program_.load());
}
