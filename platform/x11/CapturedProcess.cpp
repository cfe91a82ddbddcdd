/*
 * Finds a program, starts it without a shell and collects its standard output while the caller's
 * callback keeps running. The parent alternates between a short wait on the pipe, a non-blocking
 * check on the child and the callback, until the child is reaped or can no longer be waited for. A
 * last non-blocking drain then picks up output written just before the exit. Failures before the
 * start are reported in the error text, with the started flag left false.
 */
#include "platform/x11/CapturedProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace vn::x11 {
namespace {

constexpr std::size_t kMaxOutput = 1 << 20;  // a path list, never more

// Owns both ends of a pipe; copying is disabled because two owners would close the same
// descriptors.
class Pipe {
public:
    Pipe()
    {
        // Close-on-exec keeps both ends out of programs that other code in this process starts
        // meanwhile.
        if (pipe2(fds_, O_CLOEXEC) != 0) fds_[0] = fds_[1] = -1;
    }
    ~Pipe()
    {
        CloseRead();
        CloseWrite();
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    bool Ok() const { return fds_[0] >= 0; }
    int Read() const { return fds_[0]; }
    int Write() const { return fds_[1]; }
    void CloseRead() { Close(fds_[0]); }
    void CloseWrite() { Close(fds_[1]); }

private:
    static void Close(int& fd)
    {
        if (fd >= 0) close(fd);
        // The -1 makes a second close do nothing, so the destructor may follow an explicit
        // CloseRead or CloseWrite without hitting a descriptor number reused since.
        fd = -1;
    }
    int fds_[2];
};

// Releases the spawn objects on every return path. The flags record which ones were initialised,
// as destroying an uninitialised one is undefined.
struct SpawnSetup {
    posix_spawn_file_actions_t actions{};
    posix_spawnattr_t attributes{};
    bool haveActions = false;
    bool haveAttributes = false;
    ~SpawnSetup()
    {
        if (haveActions) posix_spawn_file_actions_destroy(&actions);
        if (haveAttributes) posix_spawnattr_destroy(&attributes);
    }
};

// A signal is mapped as shells do it: a child ended by SIGKILL (9) gives 137, while a plain
// exit(3) gives 3.
int StatusCode(int status)
{
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

}  // namespace

std::optional<std::string> FindProgram(std::string_view name)
{
    if (name.empty()) return std::nullopt;
    auto executable = [](const std::string& path) {
        struct stat st {};
        return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
    };
    // A name with a slash is a path already, so PATH is not consulted.
    if (name.find('/') != std::string_view::npos) {
        std::string path(name);
        return executable(path) ? std::optional(path) : std::nullopt;
    }
    const char* env = std::getenv("PATH");
    std::string_view dirs = env ? env : "/usr/local/bin:/usr/bin:/bin";
    // Takes one entry per pass; the first match wins. With "/bin::/opt" the passes try "/bin", "."
    // and "/opt"; a trailing colon leaves an empty rest, which is tried as "." before the loop
    // ends.
    while (true) {
        const std::size_t colon = dirs.find(':');
        // An empty entry is the current folder.
        const std::string_view dir = colon == 0 || dirs.empty() ? std::string_view(".") : dirs.substr(0, colon);
        std::string path;
        path.append(dir).append("/").append(name);
        if (executable(path)) return path;
        if (colon == std::string_view::npos) break;
        dirs.remove_prefix(colon + 1);
    }
    return std::nullopt;
}

CapturedRun RunCapturingOutput(const std::vector<std::string>& argv, const std::function<void()>& whileRunning)
{
    CapturedRun run;
    if (argv.empty()) {
        run.error = "no program to run";
        return run;
    }
    const std::optional<std::string> program = FindProgram(argv[0]);
    if (!program) {
        run.error = argv[0] + " is not installed";
        return run;
    }
    Pipe out;
    if (!out.Ok()) {
        run.error = std::string("no pipe for the program's output: ") + std::strerror(errno);
        return run;
    }
    SpawnSetup setup;
    int err = posix_spawn_file_actions_init(&setup.actions);
    setup.haveActions = err == 0;
    // The copy made by dup2 lacks close-on-exec, so it survives into the program as its standard
    // output.
    if (err == 0) err = posix_spawn_file_actions_adddup2(&setup.actions, out.Write(), STDOUT_FILENO);
    if (err == 0) err = posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1);
    if (err == 0) {
        err = posix_spawnattr_init(&setup.attributes);
        setup.haveAttributes = err == 0;
    }
    if (err == 0) {
        sigset_t none, all;
        sigemptyset(&none);
        sigfillset(&all);
        // A spawned program inherits the blocked signals and the ignored ones; an empty mask and
        // default actions keep the host's choices from reaching it.
        err = posix_spawnattr_setsigmask(&setup.attributes, &none);
        if (err == 0) err = posix_spawnattr_setsigdefault(&setup.attributes, &all);
        if (err == 0) err = posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    if (err == 0) err = posix_spawn(&pid, program->c_str(), &setup.actions, &setup.attributes, args.data(), environ);
    if (err != 0) {
        run.error = "cannot start " + argv[0] + ": " + std::strerror(err);
        return run;
    }
    run.started = true;
    // While the parent holds a write end, the read end can never report end of file.
    out.CloseWrite();

    bool open = true;
    int status = 0;
    bool reaped = false;
    while (!reaped) {
        if (open) {
            pollfd p{out.Read(), POLLIN, 0};
            const int ready = poll(&p, 1, kCapturedPollMs);
            if (ready > 0) {
                char buffer[4096];
                const ssize_t n = read(out.Read(), buffer, sizeof buffer);
                if (n > 0) {
                    // Past the limit the data is still read but dropped; otherwise the child would
                    // block on a full pipe and never exit.
                    if (run.output.size() < kMaxOutput) run.output.append(buffer, static_cast<std::size_t>(n));
                } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
                    open = false;
                    out.CloseRead();
                }
            }
        } else {
            // A child may close its output and keep running; the sleep then sets the pace that
            // poll set before.
            usleep(kCapturedPollMs * 1000);
        }
        // WNOHANG returns 0 at once while the child runs, so the callback below gets its turn.
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            reaped = true;
        } else if (done < 0 && errno != EINTR) {
            // Someone else reaped it (a host's SIGCHLD handler).
            run.exitCode = -1;
            break;
        }
        if (whileRunning) whileRunning();
    }
    if (reaped) {
        // What it wrote just before it ended (without waiting for children
        // of its own that may hold the pipe).
        if (open) fcntl(out.Read(), F_SETFL, fcntl(out.Read(), F_GETFL) | O_NONBLOCK);
        while (open) {
            char buffer[4096];
            const ssize_t n = read(out.Read(), buffer, sizeof buffer);
            // Zero is end of file; a negative result also covers a pipe that is empty but still
            // held open elsewhere.
            if (n <= 0) break;
            if (run.output.size() < kMaxOutput) run.output.append(buffer, static_cast<std::size_t>(n));
        }
        run.exitCode = StatusCode(status);
    }
    return run;
}

}  // namespace vn::x11
