/*
 * Hands out handles and maps them to objects it does not own. Register always draws a new handle,
 * while Insert keeps the one carried if it is free. NewHandle reserves nothing, so a drawn handle
 * is taken only once its object is inserted.
 */
#include "document/UniqueSnowflakeMap.h"

#include <ctime>

namespace {

constexpr std::uint32_t kModulus = 2147483647u;
constexpr std::uint64_t kMultiplier = 48271u;

}  // namespace

UniqueSnowflakeMap::UniqueSnowflakeMap() : UniqueSnowflakeMap(static_cast<std::uint64_t>(std::time(nullptr))) {}

UniqueSnowflakeMap::UniqueSnowflakeMap(std::uint64_t calendarSeconds)
    : state_(static_cast<std::uint32_t>(calendarSeconds) % kModulus)
{
    // Zero times the multiplier stays zero, so the generator would never leave it.
    if (state_ == 0) state_ = 1;
}

int UniqueSnowflakeMap::NewHandle()
{
    for (;;) {
        // The product needs 64 bits before the modulus is taken. From state 1 the draws run 48271,
        // then 182605794.
        state_ = static_cast<std::uint32_t>((static_cast<std::uint64_t>(state_) * kMultiplier) % kModulus);
        const int candidate = static_cast<int>(state_);
        if (map_.find(candidate) == map_.end()) return candidate;
    }
}

void UniqueSnowflakeMap::Register(UniqueSnowflake* object)
{
    if (!object) return;
    object->SetHandle(NewHandle());
    Insert(object);
}

void UniqueSnowflakeMap::Insert(UniqueSnowflake* object)
{
    if (!object) return;
    // A negative handle could never be removed again (Remove leaves negative
    // handles alone): its entry would outlive the object. So an object
    // without a handle, the first of them too, gets a fresh one.
    if (object->GetHandle() < 0) object->SetHandle(NewHandle());
    // emplace leaves an existing entry alone, so on a clash the newcomer changes its handle and
    // tries again.
    for (;;) {
        auto [it, inserted] = map_.emplace(object->GetHandle(), object);
        if (inserted || it->second == object) return;
        object->SetHandle(NewHandle());
    }
}

UniqueSnowflake* UniqueSnowflakeMap::Find(int handle) const
{
    auto it = map_.find(handle);
    return it == map_.end() ? nullptr : it->second;
}

bool UniqueSnowflakeMap::IsTakenByOther(const UniqueSnowflake* object) const
{
    if (!object) return false;
    auto it = map_.find(object->GetHandle());
    return it != map_.end() && it->second != object;
}

void UniqueSnowflakeMap::Remove(UniqueSnowflake* object)
{
    if (!object || object->GetHandle() < 0) return;
    auto it = map_.find(object->GetHandle());
    if (it != map_.end() && it->second == object) map_.erase(it);
    // The handle is now negative, so a second Remove returns at once.
    object->SetHandle(HANDLE_REMOVED);
}

void UniqueSnowflakeMap::RemoveHandle(int handle)
{
    map_.erase(handle);
}
