#pragma once
// Starts the commands of an "OS Command" module on a thread of its own, so
// that the audio thread only hands a command over. No shell is involved:
// each command line is split by the Windows rules and its program started
// with its arguments (platform/win/ProcessStart). A command that cannot be
// started, and commands refused because too many came at once, are
// reported through the message sink, with the module's title.
#include <atomic>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/lock_free_fifo.h"
#include "modules/midi/BackgroundWorker.h"

class CommandLauncher {
public:
    // Bytes of commands that may wait at once.
    static constexpr int kQueueBytes = 1 << 16;
    // The longest command line the system takes; a longer one is refused.
    static constexpr size_t kMaxCommandLength = 32767;

    // `folder`: where the commands run (it must exist). GUI thread.
    CommandLauncher(std::u16string title, std::filesystem::path folder);
    ~CommandLauncher();
    CommandLauncher(const CommandLauncher&) = delete;
    CommandLauncher& operator=(const CommandLauncher&) = delete;

    // Owner thread (the GUI thread, while the engine opens). False when the
    // system gives no thread: the commands then start when it stops.
    bool Start();
    // Owner thread: ends the thread, then starts the commands still waiting.
    void Stop() noexcept;

    // Audio thread: asks for the command to be started. False, and counted
    // for the next report, when the queue has no room or the command is too
    // long. Never waits, never allocates.
    bool Request(std::u16string_view command) noexcept;

    // Any thread: commands started, and those that could not be, so far.
    int StartedCount() const noexcept { return started_.load(std::memory_order_acquire); }
    int FailedCount() const noexcept { return failed_.load(std::memory_order_acquire); }

private:
    // The reader side of the queue: the launcher thread, or the owner once
    // it has stopped.
    void Drain();
    void Report(std::u16string_view text) const;

    std::u16string title_;
    std::filesystem::path folder_;
    lock_free_fifo queue_{kQueueBytes};
    std::atomic<int> refused_{0};
    std::atomic<int> started_{0};
    std::atomic<int> failed_{0};
    BackgroundWorker worker_;
};
