/*
 * Turns a file dialog request into the argument vector of a desktop program, and the program's
 * finished run back into a result. FileDialogCommand picks the program; FileDialogResultOf looks
 * at the start and the exit code before it reads the output. Text is UTF-16 in requests and
 * results and UTF-8 towards the programs.
 */
#include "platform/x11/FileDialogCommand.h"

#include <filesystem>
#include <system_error>

#include "platform/text/Utf.h"

namespace vn::x11 {
namespace {

using vn::text::Utf16ToUtf8;
using vn::text::Utf8ToUtf16;

constexpr int kCancelledExit = 1;

// "*.wav;*.aif" as the programs want it: "*.wav *.aif".
std::string Patterns(const std::u16string& patterns)
{
    std::string out;
    for (char c : Utf16ToUtf8(patterns)) out.push_back(c == ';' ? ' ' : c);
    return out;
}

bool IsFolder(const std::u16string& path)
{
    // The error code overload keeps a path that cannot be examined from throwing; it then counts
    // as no folder.
    std::error_code ec;
    return !path.empty() && std::filesystem::is_directory(std::filesystem::path(Utf16ToUtf8(path)), ec);
}

std::string Title(const vn::wnd::FileDialogRequest& r)
{
    if (!r.title.empty()) return Utf16ToUtf8(r.title);
    return r.open ? "Open" : "Save As";
}

}  // namespace

std::vector<std::string> ZenityArguments(const vn::wnd::FileDialogRequest& r)
{
    std::vector<std::string> argv{"zenity", "--file-selection", "--title=" + Title(r)};
    if (!r.open) {
        argv.push_back("--save");
        argv.push_back("--confirm-overwrite");
    }
    if (!r.initialPath.empty()) {
        // A folder to start in ends with a slash; otherwise it names the file.
        std::string start = Utf16ToUtf8(r.initialPath);
        // The folder "/home/u" is passed as "/home/u/"; without the slash zenity would take "u" as
        // a file name in "/home".
        if (IsFolder(r.initialPath) && start.back() != '/') start.push_back('/');
        argv.push_back("--filename=" + start);
    }
    for (const auto& [description, patterns] : r.filters)
        argv.push_back("--file-filter=" + Utf16ToUtf8(description) + " | " + Patterns(patterns));
    return argv;
}

std::vector<std::string> KDialogArguments(const vn::wnd::FileDialogRequest& r)
{
    std::vector<std::string> argv{"kdialog", "--title", Title(r), r.open ? "--getopenfilename" : "--getsavefilename"};
    argv.push_back(r.initialPath.empty() ? std::string(".") : Utf16ToUtf8(r.initialPath));
    std::string filter;
    for (const auto& [description, patterns] : r.filters) {
        // kdialog takes all filters in one argument, a line for each, such as "*.wav *.aif|Audio".
        if (!filter.empty()) filter.push_back('\n');
        filter += Patterns(patterns) + "|" + Utf16ToUtf8(description);
    }
    if (!filter.empty()) argv.push_back(filter);
    return argv;
}

std::optional<std::vector<std::string>> FileDialogCommand(const vn::wnd::FileDialogRequest& request)
{
    if (FindProgram("zenity")) return ZenityArguments(request);
    if (FindProgram("kdialog")) return KDialogArguments(request);
    return std::nullopt;
}

vn::wnd::FileDialogResult FileDialogResultOf(const vn::wnd::FileDialogRequest& r, const std::string& program,
                                             const CapturedRun& run)
{
    vn::wnd::FileDialogResult result;
    if (!run.started) {
        result.error = Utf8ToUtf16(run.error);
        return result;
    }
    // A cancel is a result with neither path nor error, so it can be told from a failure.
    if (run.exitCode == kCancelledExit) return result;
    if (run.exitCode != 0) {
        result.error = Utf8ToUtf16(program + " ended with code " + std::to_string(run.exitCode));
        return result;
    }
    // Without a newline find gives npos, and substr then takes the whole output.
    std::string path = run.output.substr(0, run.output.find('\n'));
    if (!path.empty() && path.back() == '\r') path.pop_back();
    if (path.empty()) return result;
    // With the default extension "wav", a saved "take" becomes "take.wav" while "take.aif" stays
    // as it is.
    if (!r.open && !r.defaultExtension.empty() && std::filesystem::path(path).extension().empty())
        path.append(".").append(Utf16ToUtf8(r.defaultExtension));
    result.path = Utf8ToUtf16(path);
    return result;
}

}  // namespace vn::x11
