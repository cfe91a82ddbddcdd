#pragma once
// Running a helper program (a file dialog) and reading what it prints: no
// shell, the program looked up on PATH, its standard output read through a
// pipe while the caller keeps its windows alive between waits. The child is
// waited for by its pid only, so the host's children are never touched.
// GUI thread.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vn::x11 {

struct CapturedRun {
    bool started = false;
    int exitCode = -1;   // 128 + the signal when a signal ended it
    std::string output;  // standard output
    std::string error;   // why it did not start or could not be read
};

// `whileRunning` runs at least every `kCapturedPollMs` milliseconds while
// the program runs (and may not start another run).
inline constexpr int kCapturedPollMs = 20;
CapturedRun RunCapturingOutput(const std::vector<std::string>& argv, const std::function<void()>& whileRunning);

// The executable file of a program name on PATH (as it is now), or nothing.
std::optional<std::string> FindProgram(std::string_view name);

}  // namespace vn::x11
