#pragma once
// An X display for the presenter's tests: a virtual X server (Xvfb, as
// xvfb-run -a starts it) of our own, started on the first use and stopped
// when the test program ends, so that no window ever shows on a desktop;
// without Xvfb, the display that DISPLAY names. Tests skip when neither
// can be had.

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/x11/CapturedProcess.h"

namespace vn::x11::test {

class TestDisplay {
public:
    // The display name, or nothing (and why in Reason()).
    static const std::optional<std::string>& Name() { return Instance().name_; }
    static const std::string& Reason() { return Instance().reason_; }
    // Whether the display is our own Xvfb (which offers shared memory).
    static bool Own() { return Instance().pid_ > 0 && Instance().name_; }

private:
    static TestDisplay& Instance()
    {
        static TestDisplay display;
        return display;
    }

    TestDisplay()
    {
        if (FindProgram("Xvfb")) {
            Start();
            if (name_) return;
        } else {
            reason_ = "Xvfb is not installed (Debian package xvfb)";
        }
        if (const char* env = std::getenv("DISPLAY"); env && *env)
            name_ = std::string(env);
        else
            reason_ += "; DISPLAY is not set";
    }

    ~TestDisplay()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
    }

    void Start()
    {
        int fds[2];
        if (pipe(fds) != 0) {
            reason_ = "no pipe for Xvfb";
            return;
        }
        const std::string fd = std::to_string(fds[1]);
        pid_ = fork();
        if (pid_ == 0) {
            // The server goes when the test program goes, however it ends.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            close(fds[0]);
            const int null = open("/dev/null", O_RDWR);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        if (pid_ < 0) {
            close(fds[0]);
            reason_ = "Xvfb did not start";
            return;
        }
        // Xvfb writes its display number when it takes connections.
        std::string number;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd p{fds[0], POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            char c;
            const ssize_t n = read(fds[0], &c, 1);
            if (n <= 0 || c == '\n') break;
            number.push_back(c);
        }
        close(fds[0]);
        if (number.empty()) {
            reason_ = "Xvfb did not report a display";
            return;
        }
        name_ = ":" + number;
    }

    std::optional<std::string> name_;
    std::string reason_;
    pid_t pid_ = -1;
};

}  // namespace vn::x11::test

// In a test body: skips the test when no display can be had.
#define VN_NEED_DISPLAY()                                                                                 \
    do {                                                                                                  \
        if (!::vn::x11::test::TestDisplay::Name()) {                                                      \
            GTEST_SKIP() << "no X display for the presenter: " << ::vn::x11::test::TestDisplay::Reason(); \
        }                                                                                                 \
    } while (false)
