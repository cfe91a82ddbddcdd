/*
 * Turns a request to open something into an argument vector and starts it as a process.
 * RunSystemCommand has SystemCommandArguments check the request and build the words, looks for the
 * opener, then hands the words to StartProcess as separate strings. A failure at any of these
 * steps leaves its reason in result.error. QuoteArgument takes no part in that path.
 */
#include "platform/x11/SystemCommand.h"

#include <filesystem>
#include <system_error>

#include "platform/text/Utf.h"
#include "platform/win/ProcessStart.h"
#include "platform/x11/CapturedProcess.h"

namespace vn::x11 {
namespace {

constexpr char16_t kOpener[] = u"xdg-open";

}  // namespace

std::u16string QuoteArgument(std::u16string_view a)
{
    // An empty argument still needs the quotes, or it would vanish from the command line.
    if (!a.empty() && a.find_first_of(u" \t\n\v\"") == std::u16string_view::npos) return std::u16string(a);
    std::u16string out = u"\"";
    std::size_t backslashes = 0;
    for (char16_t c : a) {
        if (c == u'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled and the quote escaped.
        if (c == u'"')
            out.append(backslashes * 2 + 1, u'\\');
        else
            out.append(backslashes, u'\\');
        backslashes = 0;
        out.push_back(c);
    }
    // Before the closing quote they are doubled too.
    out.append(backslashes * 2, u'\\');
    out.push_back(u'"');
    return out;
}

std::optional<std::vector<std::u16string>> SystemCommandArguments(const vn::wnd::SystemCommandRequest& r,
                                                                  std::u16string* error)
{
    auto fail = [&](std::u16string why) -> std::optional<std::vector<std::u16string>> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    if (std::optional<std::u16string> why = vn::wnd::RefusedSystemVerb(r.verb)) return fail(std::move(*why));
    if (r.target.empty()) return fail(u"nothing to open");
    // A target that looks like an option would be read as one.
    std::u16string target = r.target;
    if (target.front() == u'-') target = u"./" + target;
    return std::vector<std::u16string>{kOpener, std::move(target)};
}

vn::wnd::SystemCommandResult RunSystemCommand(const vn::wnd::SystemCommandRequest& request)
{
    vn::wnd::SystemCommandResult result;
    std::u16string error;
    const std::optional<std::vector<std::u16string>> words = SystemCommandArguments(request, &error);
    if (!words) {
        result.error = error;
        // An empty target fails too, so the verb is asked again: refused is set for the verb
        // alone.
        result.refused = vn::wnd::RefusedSystemVerb(request.verb).has_value();
        return result;
    }
    if (!FindProgram("xdg-open")) {
        result.error = u"xdg-open is not installed (Debian package xdg-utils)";
        return result;
    }
    std::error_code ec;
    // Relative targets, "./-x" among them, resolve against this folder; "/" stands in when it
    // cannot be read.
    std::filesystem::path folder = std::filesystem::current_path(ec);
    if (ec) folder = "/";
    const vn::win::ProcessStartResult started = vn::win::StartProcess(*words, folder);
    result.started = started.started;
    if (!started.started) result.error = vn::text::Utf8ToUtf16(started.error);
    return result;
}

}  // namespace vn::x11
