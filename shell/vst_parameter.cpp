/*
 * Uses an atomic mark to keep a parameter from waiting in the queue twice.
 */
#include "shell/vst_parameter.h"

#include "engine/HostParameterQueue.h"

bool vst_parameter::QueueOnce(HostParameterQueue& queue)
{
    int32_t expected = 0;
    if (!queued_.compare_exchange_strong(expected, 1)) return true;
    if (queue.Push(this)) return true;
    // A full queue gives the mark back, so a later change can try again.
    queued_.store(0);
    return false;
}
