#pragma once
// The document's handle map: handle -> object (not owned), and the handle
// generator (minimal-standard multiplicative generator, multiplier 48271,
// modulus 2147483647), so drawn handles lie in 1 ... 2147483646 and never
// collide with the reserved negative ones. GUI thread only.

#include <cstdint>
#include <map>

#include "document/UniqueSnowflake.h"

class UniqueSnowflakeMap {
public:
    // Seeded from the current calendar time in seconds.
    UniqueSnowflakeMap();
    // Seeded from the given calendar time (seconds): the state is its low 32
    // bits, unsigned, mod 2147483647, and 1 in place of 0.
    explicit UniqueSnowflakeMap(std::uint64_t calendarSeconds);
    UniqueSnowflakeMap(const UniqueSnowflakeMap&) = delete;
    UniqueSnowflakeMap& operator=(const UniqueSnowflakeMap&) = delete;

    // A handle that is not a key yet (not inserted).
    int NewHandle();
    // Gives the object a fresh handle and inserts it.
    void Register(UniqueSnowflake* object);
    // Inserts the object under the handle it carries; when another object
    // holds that handle, or the object has none (negative), it gets a fresh
    // one first. Inserting an object that is already in place changes nothing.
    void Insert(UniqueSnowflake* object);
    UniqueSnowflake* Find(int handle) const;
    // The same look-up, for paths where the handle should be registered; an
    // unknown handle still yields null.
    UniqueSnowflake* FindByHandle(int handle) const { return Find(handle); }
    // True when the object's handle is a key of another object.
    bool IsTakenByOther(const UniqueSnowflake* object) const;
    // Takes the object out: its entry is erased (only its own, never another
    // object's under the same number) and its handle becomes HANDLE_REMOVED.
    // An object with a negative handle is left as it is.
    void Remove(UniqueSnowflake* object);
    // Erases the key (for objects already destroyed).
    void RemoveHandle(int handle);

    std::size_t Size() const { return map_.size(); }

private:
    std::map<std::int32_t, UniqueSnowflake*> map_;
    std::uint32_t state_;
};
