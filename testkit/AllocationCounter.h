#pragma once
// Counts heap allocations and mutex locks on the calling thread while a
// CountingScope lives. Linking this file into a test executable replaces the
// global operator new and pthread_mutex_lock for that executable; counting
// is off everywhere else. Not for the sanitizer builds, which own new.

namespace vn::testkit {

class CountingScope {
public:
    CountingScope() noexcept;
    ~CountingScope();
    CountingScope(const CountingScope&) = delete;
    CountingScope& operator=(const CountingScope&) = delete;
    long Allocations() const noexcept;
    long Locks() const noexcept;
};

// True when this build can count (no address or thread sanitizer).
bool CanCountAllocations() noexcept;

}  // namespace vn::testkit
