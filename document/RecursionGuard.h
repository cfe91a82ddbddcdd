#pragma once
// Marks an object as being inside one kind of recursive query on this
// thread, so that a query reaching the same object again (a wired loop)
// answers its neutral value instead of recursing without end.
#include <algorithm>
#include <vector>

template <class Tag>
class RecursionGuard {
public:
    explicit RecursionGuard(const void* key) : key_(key)
    {
        auto& active = Active();
        entered_ = std::find(active.begin(), active.end(), key) == active.end();
        if (entered_) active.push_back(key);
    }
    ~RecursionGuard()
    {
        if (!entered_) return;
        auto& active = Active();
        auto it = std::find(active.rbegin(), active.rend(), key_);
        if (it != active.rend()) active.erase(std::next(it).base());
    }
    RecursionGuard(const RecursionGuard&) = delete;
    RecursionGuard& operator=(const RecursionGuard&) = delete;

    // False when the object is already inside this query.
    explicit operator bool() const { return entered_; }

private:
    static std::vector<const void*>& Active()
    {
        thread_local std::vector<const void*> active;
        return active;
    }
    const void* key_;
    bool entered_ = false;
};
