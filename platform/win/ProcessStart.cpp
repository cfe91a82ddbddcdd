/*
 * Starts child programs with posix_spawnp and collects their exit statuses in the background. A
 * command line is split into words, the words become the argument array, and the pid of the new
 * child goes to one process-wide reaper. The reaper's thread polls the pending children and moves
 * each ended one from the running list to the finished list, where WaitForProcessExit finds its
 * status. One mutex guards both lists and the stop flag.
 */
#include "platform/win/ProcessStart.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/win/CommandLine.h"
#include "platform/win/Files.h"
#include "platform/win/StoredPath.h"
#include "platform/win/Utf8.h"

extern char** environ;

namespace vn::win {
namespace {

// Reaps the children we started, one waitpid(pid, WNOHANG) per child and
// round, so children of the host are never touched. Its thread runs only
// while children are pending and is joined when the library unloads.
class ChildReaper {
public:
    ~ChildReaper()
    {
        {
            // Setting the flag under the mutex keeps the thread from missing it between its test
            // and its sleep. The lock is dropped before the join because the thread needs it to
            // finish.
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

    void Add(pid_t pid)
    {
        std::lock_guard lock(mutex_);
        running_.push_back(pid);
        // The first child starts the thread and later ones share it. After a failed start thread_
        // stays unjoinable, so the next Add tries again.
        if (!thread_.joinable()) {
            try {
                thread_ = std::thread([this] { Run(); });
            } catch (...) {
                // Without a thread the child is reaped by the next Wait.
            }
        }
        changed_.notify_all();
    }

    // Looks among the finished children first, then the running ones; a pid in neither list gives
    // nullopt at once. A status is not removed by reading it, so a later call can get it again
    // while it is kept.
    std::optional<int> Wait(pid_t pid, std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(mutex_);
        auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            for (auto& [done, status] : finished_) {
                if (done == pid) return status;
            }
            if (std::find(running_.begin(), running_.end(), pid) == running_.end()) return std::nullopt;
            // With no reaper thread, the waiting caller does the polling itself, once per round.
            if (!thread_.joinable()) PollLocked();
            // Each sleep is capped at kPoll so that the caller's own polling goes on: a timeout of
            // 25 ms gives rounds ending near 10, 20 and 25 ms. The mutex is free during the sleep.
            if (changed_.wait_until(lock, std::min(deadline, std::chrono::steady_clock::now() + kPoll)) ==
                    std::cv_status::timeout &&
                std::chrono::steady_clock::now() >= deadline) {
                // A last look, since the child may have been recorded during the sleep or by the
                // poll just above; a zero timeout depends on this.
                for (auto& [done, status] : finished_) {
                    if (done == pid) return status;
                }
                return std::nullopt;
            }
        }
    }

private:
    static constexpr std::chrono::milliseconds kPoll{10};
    static constexpr std::size_t kKeptStatuses = 256;

    void Run()
    {
        std::unique_lock lock(mutex_);
        while (!stop_) {
            if (running_.empty()) {
                // Sleeps until Add or the destructor notifies; a stray wake-up only repeats the
                // tests.
                changed_.wait(lock);
                continue;
            }
            PollLocked();
            changed_.wait_for(lock, kPoll);
        }
        // A final round collects children that ended since the last one; those still running are
        // not waited for.
        PollLocked();
    }

    // One round over the pending children; the caller must hold the mutex. WNOHANG keeps waitpid
    // from blocking, so the lock is held only briefly.
    void PollLocked()
    {
        bool any = false;
        for (auto it = running_.begin(); it != running_.end();) {
            int status = 0;
            pid_t got = ::waitpid(*it, &status, WNOHANG);
            // Zero means that the child still runs, and an interrupted call is simply tried again
            // next round.
            if (got == 0 || (got < 0 && errno == EINTR)) {
                ++it;
                continue;
            }
            // Stays -1 when waitpid fails because the child is no longer ours to reap. Exit code 3
            // gives 3, and an end by signal 9 gives 137.
            int result = -1;
            if (got == *it) {
                if (WIFEXITED(status))
                    result = WEXITSTATUS(status);
                else if (WIFSIGNALED(status))
                    result = 128 + WTERMSIG(status);
            }
            finished_.emplace_back(*it, result);
            // Drops the oldest status, so a long-lived process does not gather them without limit.
            if (finished_.size() > kKeptStatuses) finished_.pop_front();
            it = running_.erase(it);
            any = true;
        }
        if (any) changed_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<pid_t> running_;
    std::deque<std::pair<pid_t, int>> finished_;
    std::thread thread_;
    bool stop_ = false;
};

ChildReaper& Reaper()
{
    // Built on first use; its destructor joins the thread.
    static ChildReaper reaper;
    return reaper;
}

std::string ErrnoText(int err)
{
    return std::strerror(err);
}

// RAII for the spawn attribute objects.
struct SpawnSetup {
    posix_spawn_file_actions_t actions{};
    posix_spawnattr_t attributes{};
    // The flags record which objects were initialised, so that an early return destroys just
    // those.
    bool haveActions = false;
    bool haveAttributes = false;
    ~SpawnSetup()
    {
        if (haveActions) posix_spawn_file_actions_destroy(&actions);
        if (haveAttributes) posix_spawnattr_destroy(&attributes);
    }
};

}  // namespace

ProcessStartResult StartProcess(std::u16string_view commandLine, const std::filesystem::path& workingFolder)
{
    try {
        return StartProcess(SplitCommandLine(commandLine), workingFolder);
    } catch (const std::exception& e) {
        ProcessStartResult result;
        result.error = e.what();
        return result;
    }
}

ProcessStartResult StartProcess(const std::vector<std::u16string>& words, const std::filesystem::path& workingFolder)
{
    ProcessStartResult result;
    try {
        // Catches both a blank command line, which gives no words, and one that starts with an
        // empty pair of quotes.
        if (words.empty() || words.front().empty()) {
            result.error = "empty command";
            return result;
        }
        if (workingFolder.empty() || !FolderExists(workingFolder)) {
            result.error = "working folder does not exist: " + workingFolder.string();
            return result;
        }
        std::vector<std::string> arguments;
        arguments.reserve(words.size());
        arguments.push_back(ToOsPath(words.front()).string());
        for (std::size_t i = 1; i < words.size(); ++i) arguments.push_back(Utf16ToUtf8(words[i]));
        // Pointers are taken only once all the strings are in place, since growing the vector
        // could move them. The arguments must outlive the spawn call.
        std::vector<char*> argv;
        for (std::string& a : arguments) argv.push_back(a.data());
        argv.push_back(nullptr);

        SpawnSetup setup;
        // These calls return their error number instead of setting errno, and each step runs only
        // if those before it succeeded.
        int err = posix_spawn_file_actions_init(&setup.actions);
        if (err == 0) {
            setup.haveActions = true;
            // The folder changes in the child alone; this process keeps its own, which all its
            // threads share.
            err = posix_spawn_file_actions_addchdir_np(&setup.actions, workingFolder.c_str());
        }
        // The child gets the standard streams only, as a process started
        // without handle inheritance.
        if (err == 0) err = posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3);
        if (err == 0) {
            err = posix_spawnattr_init(&setup.attributes);
            if (err == 0) setup.haveAttributes = true;
        }
        if (err == 0) {
            // A child would otherwise inherit the calling thread's blocked signals and this
            // process's ignored ones. The empty mask and the default actions take effect only
            // through the two flags set below.
            sigset_t none, all;
            sigemptyset(&none);
            sigfillset(&all);
            err = posix_spawnattr_setsigmask(&setup.attributes, &none);
            if (err == 0) err = posix_spawnattr_setsigdefault(&setup.attributes, &all);
            if (err == 0)
                err = posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        }
        if (err != 0) {
            result.error = "cannot prepare the process start: " + ErrnoText(err);
            return result;
        }
        pid_t pid = -1;
        err = posix_spawnp(&pid, argv[0], &setup.actions, &setup.attributes, argv.data(), environ);
        if (err != 0) {
            result.error = "cannot start " + arguments.front() + ": " + ErrnoText(err);
            return result;
        }
        // Handed over at once, so the child is reaped even if nobody waits for it.
        Reaper().Add(pid);
        result.started = true;
        result.pid = pid;
    } catch (const std::exception& e) {
        result.started = false;
        result.error = e.what();
    }
    return result;
}

std::optional<int> WaitForProcessExit(pid_t pid, std::chrono::milliseconds timeout)
{
    return Reaper().Wait(pid, timeout);
}

}  // namespace vn::win
