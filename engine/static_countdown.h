#pragma once
#include "engine/ug_base.h"

// How a module whose output follows its input's stream state goes to sleep:
// once the input turns static the module still writes one engine block of
// settled output (ResetStaticCount), then its process function becomes
// ug_base::TrySleep. Audio thread.

// Picks the per-block routine while `state` streams; otherwise restarts the
// countdown and picks `then_sleep`, a routine that ends with CountDownToSleep.
template <class T>
void FollowStreamState(T& module, int state, void (T::*routine)(int, int) noexcept,
                       void (T::*then_sleep)(int, int) noexcept)
{
    if (state == ST_RUN) {
        module.SetProcessFunction(routine);
    } else {
        module.ResetStaticCount();
        module.SetProcessFunction(then_sleep);
    }
}

// Counts `count` samples of settled output; once a block has passed the
// module may sleep.
inline void CountDownToSleep(ug_base& module, int count) noexcept
{
    module.static_count -= count;
    if (module.static_count <= 0) module.SetProcessFunction(&ug_base::TrySleep);
}
