#pragma once
// Starting programs for the command modules: no shell is involved. The
// command line is split by the Windows rules (CommandLine.h), the program
// (first word; "\" become "/") is looked up on PATH when it has no "/", and
// it runs in the given working folder with the process's environment, the
// standard streams of this process, no other open files, and default signal
// handling. Children are reaped in the background; nobody has to wait.

#include <sys/types.h>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vn::win {

struct ProcessStartResult {
    bool started = false;
    pid_t pid = -1;
    std::string error;  // why it did not start (empty when started)
};

// Starts the command in `workingFolder`, which must exist. Any thread except
// the audio thread (it allocates and makes a system call that may block).
ProcessStartResult StartProcess(std::u16string_view commandLine, const std::filesystem::path& workingFolder);
// The same with the words given one by one (program first): a word is passed
// as it stands, whatever quotes or spaces it holds.
ProcessStartResult StartProcess(const std::vector<std::u16string>& words, const std::filesystem::path& workingFolder);

// The exit status of a child that StartProcess started: its exit code, or
// 128 + the signal that ended it; -1 when it was reaped by someone else.
// nullopt when it has not ended within `timeout` or the pid is not ours.
// Finished statuses are kept for the latest few hundred children only.
std::optional<int> WaitForProcessExit(pid_t pid, std::chrono::milliseconds timeout);

}  // namespace vn::win
