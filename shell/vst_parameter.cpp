#include "shell/vst_parameter.h"

#include "engine/VnAudioMaster.h"

bool vst_parameter::QueueOnce(VnAudioMaster& master)
{
    int32_t expected = 0;
    if (!queued_.compare_exchange_strong(expected, 1)) return true;
    if (master.QueueHostParameter(this)) return true;
    queued_.store(0);
    return false;
}
