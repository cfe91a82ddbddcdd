#pragma once

#include "engine/lock_free_fifo.h"

// The audio master's automation ring (2048 bytes): a lock-free ring whose
// Commit also tells its owner, when it has one. Reset does nothing. Writer
// and reader threads as for lock_free_fifo.
class que_automation_to_dsp : public lock_free_fifo {
public:
    static constexpr int kSize = 2048;

    // Told after each commit, on the writer's thread.
    class Listener {
    public:
        virtual void OnAutomationCommitted() noexcept = 0;

    protected:
        ~Listener() = default;
    };

    explicit que_automation_to_dsp(Listener* owner, int size = kSize) : lock_free_fifo(size), owner_(owner) {}

    void Commit() override
    {
        lock_free_fifo::Commit();
        if (owner_) owner_->OnAutomationCommitted();
    }
    void Reset() override {}

private:
    Listener* owner_;  // not owned
};
