/*
 * Keeps a per-thread pointer to the current set of addresses, where non-null means the mode is on;
 * nested scopes each restore the set they replaced.
 */
#include "platform/mfc/FailedReadDiscard.h"

namespace {
thread_local const std::unordered_set<const void*>* t_made = nullptr;
}

bool IsDiscardingFailedRead() noexcept
{
    return t_made != nullptr;
}

bool IsMadeByFailedRead(const void* address) noexcept
{
    return t_made && address && t_made->count(address) != 0;
}

FailedReadDiscardScope::FailedReadDiscardScope(const std::unordered_set<const void*>& made) noexcept : previous_(t_made)
{
    t_made = &made;
}

FailedReadDiscardScope::~FailedReadDiscardScope()
{
    t_made = previous_;
}
