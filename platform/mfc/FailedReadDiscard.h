#pragma once

// While the objects of a failed project read are deleted, their graph may be
// inconsistent: pins list wires that do not name them, wires name pins that
// are gone, pins point at descriptions whose record failed. In that mode the
// destructors of document objects free their own memory and the objects that
// code (not the archive) made for them, and touch no object the read made:
// the discarding code deletes each of those itself, exactly once.
// GUI thread only (the mode belongs to the calling thread).

#include <unordered_set>

bool IsDiscardingFailedRead() noexcept;

// Whether the address (of an object or of any of its interface parts) belongs
// to an object that the failed read made. False outside the mode.
bool IsMadeByFailedRead(const void* address) noexcept;

class FailedReadDiscardScope {
public:
    // made: the addresses of every object the read made, with each of its
    // interface parts; not copied, must outlive the scope.
    explicit FailedReadDiscardScope(const std::unordered_set<const void*>& made) noexcept;
    ~FailedReadDiscardScope();
    FailedReadDiscardScope(const FailedReadDiscardScope&) = delete;
    FailedReadDiscardScope& operator=(const FailedReadDiscardScope&) = delete;

private:
    const std::unordered_set<const void*>* previous_;
};
