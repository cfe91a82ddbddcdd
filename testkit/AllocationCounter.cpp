/*
 * In builds without the sanitizers, replaces the global allocation operators and
 * pthread_mutex_lock with versions that count calls while the calling thread's flag is on, then
 * forward to the C heap and the real lock. CountingScope zeroes the counters and raises the flag,
 * and its end lowers it.
 */
#include "testkit/AllocationCounter.h"

#include "platform/Sanitizers.h"

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

thread_local bool g_counting = false;
std::atomic<long> g_allocations{0};
std::atomic<long> g_locks{0};

using LockFunction = int (*)(pthread_mutex_t*);
LockFunction RealLock()
{
    // RTLD_NEXT finds the next definition in the search order after the one here; calling the lock
    // by name would recurse.
    static const LockFunction real = reinterpret_cast<LockFunction>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
    return real;
}
// Resolved during static initialisation, so the first lock inside a later scope does not trigger
// the lookup.
const LockFunction g_resolved_early = RealLock();

void* Allocate(std::size_t n)
{
    if (g_counting) g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would be taken for exhausted memory, so a request for zero
    // bytes asks for one.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}

}  // namespace

#if !VN_ADDRESS_SANITIZER && !VN_THREAD_SANITIZER
extern "C" int pthread_mutex_lock(pthread_mutex_t* m)
{
    if (g_counting) g_locks.fetch_add(1, std::memory_order_relaxed);
    LockFunction real = RealLock();
    return real ? real(m) : 0;
}

void* operator new(std::size_t n)
{
    return Allocate(n);
}
void* operator new[](std::size_t n)
{
    return Allocate(n);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
#endif

namespace vn::testkit {

CountingScope::CountingScope() noexcept
{
    // The counters are shared by all scopes: a nested one starts them from zero again, and its end
    // stops counting for the outer one too.
    g_allocations = 0;
    g_locks = 0;
    g_counting = true;
}

CountingScope::~CountingScope()
{
    g_counting = false;
}
long CountingScope::Allocations() const noexcept
{
    return g_allocations.load();
}
long CountingScope::Locks() const noexcept
{
    return g_locks.load();
}

bool CanCountAllocations() noexcept
{
#if VN_ADDRESS_SANITIZER || VN_THREAD_SANITIZER
    return false;
#else
    (void)g_resolved_early;
    return true;
#endif
}

}  // namespace vn::testkit
