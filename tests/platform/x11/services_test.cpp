/*
 * Checks the X11 platform services on two levels. The first tests call functions that map key
 * symbols, build argument vectors and interpret a finished run, without starting a program. Later
 * ones start real child processes; for DisplayServices, PATH is replaced by a folder of generated
 * shell scripts, and what was launched is read back from the files those scripts write. The last
 * test scripts the answers of the headless window layer to see which thread a message box is shown
 * on.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/text/Utf.h"
#include "platform/win/CommandLine.h"
#include "platform/wnd/Dialogs.h"
#include "platform/wnd/Messages.h"
#include "platform/wnd/Messaging.h"
#include "platform/wnd/ModalServices.h"
#include "platform/wnd/Windows.h"
#include "platform/x11/CapturedProcess.h"
#include "platform/x11/DialogMessageSink.h"
#include "platform/x11/DisplayServices.h"
#include "platform/x11/FileDialogCommand.h"
#include "platform/x11/KeyMap.h"
#include "platform/x11/SystemCommand.h"

#include <X11/keysym.h>

namespace {
using namespace vn::x11;
namespace fs = std::filesystem;
using Args = std::vector<std::string>;

TEST(KeyMap, KeySymsGiveThePlatformsKeysAndCharacters)
{
    struct Case {
        unsigned long keysym;
        int vk;
        bool extended;
        char32_t character;
    };
    // The extended flag separates keys that share a code: XK_Left and XK_KP_Left both give
    // VK_LEFT, extended only for the first, while for Return the keypad's key is the extended one.
    // Characters without a key of their own expect code 0 but keep their character. 0x010020AC is
    // X11's Unicode form of a keysym, 0x01000000 plus the code point, here U+20AC.
    for (const Case& c :
         {Case{XK_a, 'A', false, U'a'}, Case{XK_Q, 'Q', false, U'Q'}, Case{XK_7, '7', false, U'7'},
          Case{XK_F5, vn::wnd::VK_F1 + 4, false, 0}, Case{XK_Left, vn::wnd::VK_LEFT, true, 0},
          Case{XK_KP_Left, vn::wnd::VK_LEFT, false, 0}, Case{XK_KP_4, vn::wnd::VK_NUMPAD0 + 4, false, U'4'},
          Case{XK_Return, vn::wnd::VK_RETURN, false, U'\r'}, Case{XK_KP_Enter, vn::wnd::VK_RETURN, true, U'\r'},
          Case{XK_BackSpace, vn::wnd::VK_BACK, false, U'\b'}, Case{XK_Delete, vn::wnd::VK_DELETE, true, 0},
          Case{XK_Shift_R, vn::wnd::VK_SHIFT, false, 0}, Case{XK_Control_R, vn::wnd::VK_CONTROL, true, 0},
          Case{XK_minus, vn::wnd::VK_OEM_MINUS, false, U'-'}, Case{XK_period, vn::wnd::VK_OEM_PERIOD, false, U'.'},
          Case{XK_udiaeresis, 0, false, U'\u00FC'}, Case{0x010020AC, 0, false, U'\u20AC'},
          Case{XK_VoidSymbol, 0, false, 0}}) {
        SCOPED_TRACE(c.keysym);
        const VirtualKey vk = VirtualKeyOf(c.keysym);
        EXPECT_EQ(vk.code, c.vk);
        EXPECT_EQ(vk.extended, c.extended);
        EXPECT_EQ(CharacterOf(c.keysym), c.character);
    }
}

TEST(SystemCommand, ArgumentsSurviveTheCommandLine)
{
    // Each argument must come back unchanged after quoting and splitting. The awkward ones are the
    // empty string, which must still count as a word, and the trailing backslash, which must not
    // swallow the closing quote.
    for (const char16_t* a : {u"plain", u"with space", u"", u"quote\"inside", u"trailing\\", u"back\\\\slash \"q\"",
                              u"C:\\Program Files\\", u"$HOME `id` ; rm -rf /", u"tab\there"}) {
        const std::u16string line = u"xdg-open " + QuoteArgument(a);
        const auto words = vn::win::SplitCommandLine(line);
        // Two words exactly: an argument that was split or dropped would change the count. ASSERT
        // also stops the test before words[1] is read from a shorter list.
        ASSERT_EQ(words.size(), 2u) << vn::text::Utf16ToUtf8(line);
        EXPECT_EQ(words[1], a) << vn::text::Utf16ToUtf8(line);
    }
}

TEST(SystemCommand, VerbsAndTargetsThatLookLikeOptions)
{
    using Words = std::optional<std::vector<std::u16string>>;
    std::u16string error;
    vn::wnd::SystemCommandRequest r;
    // A target starting with a dash is expected with "./" in front, so that xdg-open reads a path
    // and not an option.
    r.target = u"-rf";
    EXPECT_EQ(SystemCommandArguments(r, &error), (Words{{u"xdg-open", u"./-rf"}}));
    // The capitalised verb is accepted too and leads to the same program. The space in the path
    // stays inside one element, with no quoting added.
    r.verb = u"Explore";
    r.target = u"/home/user/My Patches";
    EXPECT_EQ(SystemCommandArguments(r, &error), (Words{{u"xdg-open", u"/home/user/My Patches"}}));
    for (const char16_t* verb : {u"print", u"properties", u"find", u"runas"}) {
        r.verb = verb;
        // Cleared on each turn, so that every refused verb has to write a message of its own.
        error.clear();
        EXPECT_FALSE(SystemCommandArguments(r, &error)) << vn::text::Utf16ToUtf8(verb);
        EXPECT_FALSE(error.empty());
    }
    // With an accepted verb, the empty target alone is the reason for the refusal.
    r.verb = u"open";
    r.target.clear();
    EXPECT_FALSE(SystemCommandArguments(r, &error));
}

TEST(FileDialogCommand, ArgumentVectorsOfZenityAndKDialog)
{
    // The folder has to exist on disk: an existing folder is expected with a trailing slash for
    // zenity and without one for kdialog.
    const fs::path folder = fs::temp_directory_path();
    vn::wnd::FileDialogRequest open;
    open.title = u"Load Program";
    open.initialPath = vn::text::Utf8ToUtf16(folder.string());
    open.filters = {{u"Programs (*.fxp)", u"*.fxp"}, {u"Sounds", u"*.wav;*.aif"}};
    EXPECT_EQ(ZenityArguments(open),
              (Args{"zenity", "--file-selection", "--title=Load Program", "--filename=" + folder.string() + "/",
                    "--file-filter=Programs (*.fxp) | *.fxp", "--file-filter=Sounds | *.wav *.aif"}));
    // KDialog wants the patterns before the label, with filters separated by line breaks; zenity
    // takes one option per filter, label first.
    EXPECT_EQ(KDialogArguments(open), (Args{"kdialog", "--title", "Load Program", "--getopenfilename", folder.string(),
                                            "*.fxp|Programs (*.fxp)\n*.wav *.aif|Sounds"}));
    vn::wnd::FileDialogRequest save;
    save.open = false;
    // This folder is not expected to exist, and the path is passed on as it stands. No title is
    // set, so both programs are given "Save As".
    save.initialPath = u"/nowhere/bank.fxb";
    EXPECT_EQ(ZenityArguments(save), (Args{"zenity", "--file-selection", "--title=Save As", "--save",
                                           "--confirm-overwrite", "--filename=/nowhere/bank.fxb"}));
    EXPECT_EQ(KDialogArguments(save),
              (Args{"kdialog", "--title", "Save As", "--getsavefilename", "/nowhere/bank.fxb"}));
}

TEST(FileDialogCommand, WhatARunMeans)
{
    // One request serves all the cases, and only its open flag changes. The default extension
    // completes a saved name that has none: "bank" becomes "bank.fxb", while "bank.old" stays.
    vn::wnd::FileDialogRequest save;
    save.open = false;
    save.defaultExtension = u"fxb";
    struct Case {
        bool open;
        CapturedRun run;
        std::optional<std::u16string> path;
        bool error;
    };
    // Exit code 1, or success with empty output, means the user chose nothing: no path and no
    // error. Other exit codes and a program that did not start must give an error text.
    for (const Case& c : {
             Case{true, {true, 0, "/home/user/a b.fxp\n", ""}, u"/home/user/a b.fxp", false},
             Case{false, {true, 0, "/home/user/bank\n", ""}, u"/home/user/bank.fxb", false},
             Case{false, {true, 0, "/home/user/bank.old\n", ""}, u"/home/user/bank.old", false},
             Case{true, {true, 1, "", ""}, std::nullopt, false},  // cancelled
             Case{true, {true, 5, "", ""}, std::nullopt, true},   // failed
             Case{true, {true, 255, "", ""}, std::nullopt, true},
             Case{true, {false, -1, "", "zenity is not installed"}, std::nullopt, true},
             Case{true, {true, 0, "", ""}, std::nullopt, false},  // nothing chosen
         }) {
        save.open = c.open;
        const vn::wnd::FileDialogResult r = FileDialogResultOf(save, "zenity", c.run);
        EXPECT_EQ(r.path, c.path) << c.run.exitCode << " " << c.run.output;
        EXPECT_EQ(!r.error.empty(), c.error) << c.run.exitCode;
    }
}

TEST(CapturedProcess, ReadsTheOutputOfARealProgram)
{
    int turns = 0;
    // The C++ literal hands printf a backslash and an n, which printf itself turns into the line
    // break. The callback counts how often the caller gets a turn while the program runs.
    const CapturedRun run = RunCapturingOutput({"printf", "%s|%s\\n", "a b", "$HOME"}, [&] { ++turns; });
    ASSERT_TRUE(run.started) << run.error;
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, "a b|$HOME\n") << "no shell sees the arguments";
    EXPECT_GE(turns, 1);
    const CapturedRun failed = RunCapturingOutput({"false"}, {});
    EXPECT_EQ(failed.exitCode, 1);
    const CapturedRun missing = RunCapturingOutput({"vn-no-such-program"}, {});
    EXPECT_FALSE(missing.started);
    EXPECT_NE(missing.error.find("not installed"), std::string::npos);
}

// A folder of stand-in programs put first on PATH for one test: shell
// scripts that note their arguments.
class FakePrograms {
public:
    FakePrograms()
    {
        // The process id keeps test processes running at the same time out of each other's folder.
        dir_ = fs::temp_directory_path() / ("vn_fake_programs_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        if (const char* p = std::getenv("PATH")) oldPath_ = p;
        ::setenv("PATH", dir_.c_str(), 1);  // nothing else: a desktop's own programs are never found
    }
    ~FakePrograms()
    {
        ::setenv("PATH", oldPath_.c_str(), 1);
        // The error_code overload reports a failed removal without throwing, which a destructor
        // must not do.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // A program that writes each argument on a line of `name`.args, prints
    // `output` and ends with `exitCode` (shell built-ins only).
    void Add(const std::string& name, const std::string& output, int exitCode)
    {
        const fs::path script = dir_ / name;
        // The arguments go to the .tmp file first and the .done file is created last, so its
        // presence means the list is complete. The stream is a temporary that closes at the end of
        // this statement, before the script can be run. Output and paths stand in single quotes
        // and therefore must not contain one.
        std::ofstream(script) << "#!/bin/sh\n"
                              << "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << Args(name).string()
                              << ".tmp'\n"
                              << "printf '%s' '" << output << "'\n"
                              << ": > '" << Args(name).string() << ".done'\n"
                              << "exit " << exitCode << "\n";
        fs::permissions(script, fs::perms::owner_all);
    }
    // Inside the class this name hides the vector alias Args, which is why ArgsOf spells out its
    // return type.
    fs::path Args(const std::string& name) const { return dir_ / (name + ".args"); }
    // The arguments the program got, once it has finished.
    std::vector<std::string> ArgsOf(const std::string& name) const
    {
        const fs::path done = Args(name).string() + ".done";
        // Waits at most 500 times 10 ms, about 5 seconds, because a started program may still be
        // running when the service returns. If no file appears, the result is an empty list.
        for (int i = 0; i < 500 && !fs::exists(done); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(Args(name).string() + ".tmp");
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }

private:
    fs::path dir_;
    std::string oldPath_;
};

// Services without a display: the loop turns only count.
class CountingHost final : public ModalLoopHost {
public:
    bool PumpOnce() override
    {
        ++pumps;
        return true;
    }
    // Returns at once, so a modal loop waiting here goes straight on to its next turn.
    void WaitForEvents(int) override {}
    vn::wnd::HWND HostRoot() const override { return root; }
    int pumps = 0;
    vn::wnd::HWND root = nullptr;
};

TEST(DisplayServices, FileDialogsRunTheDesktopsProgramWithAnArgumentVector)
{
    // Declared first and so destroyed last: PATH stays replaced for as long as the services exist.
    FakePrograms fake;
    CountingHost host;
    DisplayServices services(host);
    vn::wnd::FileDialogRequest request;
    // Quotes and $(name) would be altered by a shell, so finding them verbatim in the script's
    // arguments shows that none was involved.
    request.title = u"Load \"odd\" $(name)";
    request.filters = {{u"Programs", u"*.fxp"}};
    // Neither program: a clear message.
    vn::wnd::FileDialogResult none = services.ShowFileDialog(request);
    EXPECT_FALSE(none.path);
    EXPECT_NE(none.error.find(u"zenity"), std::u16string::npos);
    EXPECT_NE(none.error.find(u"kdialog"), std::u16string::npos);

    // The same services object failed a moment ago and must now find the program, so a failed
    // search must not be remembered.
    fake.Add("kdialog", "/home/user/k.fxp\n", 0);
    vn::wnd::FileDialogResult k = services.ShowFileDialog(request);
    EXPECT_EQ(k.path, std::optional<std::u16string>(u"/home/user/k.fxp"));
    EXPECT_EQ(fake.ArgsOf("kdialog"),
              (Args{"--title", "Load \"odd\" $(name)", "--getopenfilename", ".", "*.fxp|Programs"}));

    fake.Add("zenity", "/home/user/My Patches/lead.fxp\n", 0);  // preferred when both are there
    vn::wnd::FileDialogResult z = services.ShowFileDialog(request);
    EXPECT_EQ(z.path, std::optional<std::u16string>(u"/home/user/My Patches/lead.fxp"));
    EXPECT_EQ(fake.ArgsOf("zenity"),
              (Args{"--file-selection", "--title=Load \"odd\" $(name)", "--file-filter=Programs | *.fxp"}));
    EXPECT_GT(host.pumps, 0) << "the windows stay painted while the dialog is up";

    // Exit code 1 from zenity is a cancel. The kdialog script is still in place and would return a
    // path, so the empty result also shows that a cancel does not fall through to the second
    // program.
    fake.Add("zenity", "", 1);
    vn::wnd::FileDialogResult cancelled = services.ShowFileDialog(request);
    EXPECT_FALSE(cancelled.path);
    EXPECT_TRUE(cancelled.error.empty());
}

TEST(DisplayServices, TheSystemCommandStartsXdgOpenWithoutAShell)
{
    FakePrograms fake;
    CountingHost host;
    DisplayServices services(host);
    vn::wnd::SystemCommandRequest r;
    r.verb = u"open";
    r.target = u"/home/user/Read me; $(id).txt";
    vn::wnd::SystemCommandResult missing = services.RunSystemCommand(r);
    EXPECT_FALSE(missing.started);
    EXPECT_NE(missing.error.find(u"xdg-open"), std::u16string::npos);

    fake.Add("xdg-open", "", 0);
    vn::wnd::SystemCommandResult started = services.RunSystemCommand(r);
    ASSERT_TRUE(started.started) << vn::text::Utf16ToUtf8(started.error);
    EXPECT_EQ(fake.ArgsOf("xdg-open"), (Args{"/home/user/Read me; $(id).txt"}));
    // xdg-open can be found by now, so this failure comes from the verb and not from a missing
    // program.
    r.verb = u"print";
    const vn::wnd::SystemCommandResult refused = services.RunSystemCommand(r);
    EXPECT_FALSE(refused.started);
    EXPECT_TRUE(refused.refused);
    EXPECT_NE(refused.error.find(u"print"), std::u16string::npos);
}

TEST(DialogMessageSinkThreads, BoxesShowAsDialogsOnTheGuiThreadOnly)
{
    using namespace vn::wnd;
    WNDCLASS wc;
    wc.lpfnWndProc = &DefWindowProc;
    wc.lpszClassName = u"VnSinkOwner";
    RegisterClass(wc);
    HWND owner =
        CreateWindowEx(0, u"VnSinkOwner", u"", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, 0, nullptr, nullptr);
    // Resets the counters before the script is installed, so dialogsRun counts this test's dialogs
    // only.
    Headless().Reset();
    std::u16string shownText;
    // Stands in for the user: it walks the dialog's children, notes the static text and closes
    // with No, an answer that differs from the OK expected when no dialog is shown.
    Headless().dialogScript = [&](HWND d) {
        for (HWND c = GetWindow(d, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            if (GetClassName(c) == u"Static") shownText = GetWindowText(c);
        EndDialog(d, IDNO);
    };
    DialogMessageSink sink(owner);
    vn::win::MessageBoxRequest request;
    request.text = u"Replace the bank?";
    request.title = u"Bank";
    request.type = vn::win::MB_YESNO;
    EXPECT_EQ(sink.Show(request), IDNO);
    EXPECT_EQ(shownText, u"Replace the bank?");
    EXPECT_EQ(Headless().dialogsRun, 1);
    // Another thread never touches the windows: the text goes to standard
    // error and the answer is OK.
    int answer = 0;
    std::thread other([&] { answer = sink.Show(request); });
    // The join comes before answer is read, so the two threads never use it at the same time.
    other.join();
    EXPECT_EQ(answer, IDOK);
    EXPECT_EQ(Headless().dialogsRun, 1);
    DestroyWindow(owner);
    EXPECT_EQ(sink.Show(request), IDOK) << "without its window";
    Headless().Reset();
}

}  // namespace
