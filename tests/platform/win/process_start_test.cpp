/*
 * Starts real programs and judges them by what they leave behind: files made in a temporary folder
 * and exit codes. Commands come either as one line, split by Windows quoting rules, or as a list
 * of words. RunToEnd does the usual start and wait; tests that need the result itself call
 * StartProcess directly. Children that start are waited for, and the last test depends on that,
 * since it expects the test process to have none left.
 */
#include "platform/win/ProcessStart.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/win/Files.h"
#include "platform/win/Utf8.h"
#include "testkit/TempFolder.h"

namespace {
using namespace std::chrono_literals;
using namespace vn::win;
using vn::testkit::TempFolder;

// Returns the exit code, or -1000 when the program did not start or did not end within ten
// seconds. Exit codes lie between 0 and 255, so -1000 cannot pass for one.
int RunToEnd(std::u16string_view command, const std::filesystem::path& folder)
{
    ProcessStartResult r = StartProcess(command, folder);
    EXPECT_TRUE(r.started) << r.error;
    if (!r.started) return -1000;
    std::optional<int> status = WaitForProcessExit(r.pid, 10s);
    EXPECT_TRUE(status.has_value());
    return status.value_or(-1000);
}

TEST(ProcessStart, RunsInTheGivenWorkingFolder)
{
    TempFolder folder;
    // The file name is relative, so it lands in the folder only if the child really runs there.
    EXPECT_EQ(RunToEnd(u"/usr/bin/touch made_here", folder.Path()), 0);
    EXPECT_TRUE(FileExists(folder / "made_here"));
}

TEST(ProcessStart, ArgumentsFollowTheWindowsQuotingWithoutAShell)
{
    TempFolder folder;
    // Without the C++ escapes the last word reads "q\"uote", which means q"uote. A shell would
    // have run the second touch, making b, and replaced $(x) by a command's output; here both stay
    // plain names.
    EXPECT_EQ(RunToEnd(u"touch \"with space\" \"a;touch b\" $(x) \"q\\\"uote\"", folder.Path()), 0);
    EXPECT_TRUE(FileExists(folder / "with space"));
    EXPECT_TRUE(FileExists(folder / "a;touch b"));
    EXPECT_TRUE(FileExists(folder / "$(x)"));
    EXPECT_TRUE(FileExists(folder / "q\"uote"));
    EXPECT_FALSE(FileExists(folder / "b"));
}

TEST(ProcessStart, WordsGivenOneByOneArePassedAsTheyStand)
{
    TempFolder folder;
    // A name with quotes and spaces stays one argument: it cannot add others.
    ProcessStartResult r = StartProcess({u"touch", u"x\" \"-y", u"two words"}, folder.Path());
    ASSERT_TRUE(r.started) << r.error;
    EXPECT_EQ(WaitForProcessExit(r.pid, 10s), 0);
    EXPECT_TRUE(FileExists(folder / "x\" \"-y"));
    EXPECT_TRUE(FileExists(folder / "two words"));
    // Pasted between quotes into one command line, the name would split into x and -y, and touch
    // would have made x.
    EXPECT_FALSE(FileExists(folder / "x"));
    EXPECT_FALSE(StartProcess(std::vector<std::u16string>{}, folder.Path()).started);
}

TEST(ProcessStart, BackslashesInTheProgramNameBecomeSlashes)
{
    TempFolder folder;
    EXPECT_EQ(RunToEnd(u"\\usr\\bin\\touch x", folder.Path()), 0);
    EXPECT_TRUE(FileExists(folder / "x"));
}

TEST(ProcessStart, ExitCodesComeBack)
{
    TempFolder folder;
    EXPECT_EQ(RunToEnd(u"/usr/bin/env false", folder.Path()), 1);
    EXPECT_EQ(RunToEnd(u"/bin/echo reaped", folder.Path()), 0);
}

TEST(ProcessStart, ChildGetsNoOtherOpenFiles)
{
    TempFolder folder;
    int fd = ::open((folder / "open").c_str(), O_CREAT | O_WRONLY, 0644);  // inheritable
    ASSERT_GE(fd, 3);
    // The child looks in its own descriptor table: test -e ends with 0 if the number is open
    // there, so the 1 expected below means it was not passed on.
    std::u16string probe = Utf8ToUtf16("test -e /proc/self/fd/" + std::to_string(fd));
    EXPECT_EQ(RunToEnd(probe, folder.Path()), 1);
    ::close(fd);
}

TEST(ProcessStart, FailuresAreReported)
{
    TempFolder folder;
    struct Case {
        std::u16string_view command;
        std::filesystem::path folder;
        const char* errorPart;
    };
    // A command has no program when it is empty, blank or begins with an empty quoted word, even
    // if arguments follow. An empty folder path is refused like a missing one.
    const Case cases[] = {
        {u"no-such-program-anywhere arg", folder.Path(), "no-such-program-anywhere"},
        {u"/no/such/dir/prog", folder.Path(), "/no/such/dir/prog"},
        {u"", folder.Path(), "empty"},
        {u"   ", folder.Path(), "empty"},
        {u"\"\" x", folder.Path(), "empty"},
        {u"/bin/echo hi", folder / "missing", "working folder"},
        {u"/bin/echo hi", std::filesystem::path(), "working folder"},
    };
    for (const Case& c : cases) {
        ProcessStartResult r = StartProcess(c.command, c.folder);
        EXPECT_FALSE(r.started) << Utf16ToUtf8(c.command);
        EXPECT_NE(r.error.find(c.errorPart), std::string::npos) << r.error;
    }
}

TEST(ProcessStart, WaitingForAPidThatIsNotOursGivesNothing)
{
    // A process is not its own child, so there is no exit status to collect.
    EXPECT_FALSE(WaitForProcessExit(::getpid(), 10ms).has_value());
}

TEST(ProcessStartThreads, ManyChildrenFromSeveralThreadsAreAllReaped)
{
    TempFolder folder;
    std::vector<std::thread> threads;
    std::atomic<int> ended{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 5; ++i) {
                ProcessStartResult r = StartProcess(u"/bin/echo -n", folder.Path());
                // An empty optional does not equal 0, so a timeout is not counted; 4 threads with
                // 5 children each must give 20.
                if (r.started && WaitForProcessExit(r.pid, 10s) == 0) ++ended;
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(ended.load(), 20);
    // No zombie left behind: every child of ours is gone.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
}

}  // namespace
