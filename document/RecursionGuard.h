#pragma once
// Marks an object as being inside one kind of recursive query on this
// thread, so that a query reaching the same object again (a wired loop)
// answers its neutral value instead of recursing without end.
//
// The per-thread list is a fixed array: a thread-local object with a
// destructor would register a thread-exit call into this library, which a
// host that unloads the plug-in before it exits would then call into
// unmapped code. A query nested deeper than the array holds is answered as
// a loop.
#include <algorithm>
#include <array>
#include <cstddef>

template <class Tag>
class RecursionGuard {
public:
    static constexpr size_t kMaxDepth = 256;

    explicit RecursionGuard(const void* key) : key_(key)
    {
        Stack& s = Active();
        const auto end = s.keys.begin() + static_cast<std::ptrdiff_t>(s.depth);
        entered_ = s.depth < kMaxDepth && std::find(s.keys.begin(), end, key) == end;
        if (entered_) s.keys[s.depth++] = key;
    }
    ~RecursionGuard()
    {
        if (!entered_) return;
        Stack& s = Active();
        // Guards end in the reverse order of their start.
        for (size_t i = s.depth; i-- > 0;) {
            if (s.keys[i] != key_) continue;
            std::copy(s.keys.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                      s.keys.begin() + static_cast<std::ptrdiff_t>(s.depth),
                      s.keys.begin() + static_cast<std::ptrdiff_t>(i));
            --s.depth;
            break;
        }
    }
    RecursionGuard(const RecursionGuard&) = delete;
    RecursionGuard& operator=(const RecursionGuard&) = delete;

    // False when the object is already inside this query.
    explicit operator bool() const { return entered_; }

private:
    struct Stack {
        std::array<const void*, kMaxDepth> keys;
        size_t depth;
    };
    static Stack& Active()
    {
        thread_local Stack active{};
        return active;
    }
    const void* key_;
    bool entered_ = false;
};
