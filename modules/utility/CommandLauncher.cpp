/*
 * Carries command lines from a caller that must not wait to a polling thread that starts them as
 * processes. Request writes a record to the queue, a 32-bit length followed by that many UTF-16
 * units, and Drain reads the records back in the same form. The queue has one reader at a time,
 * which is why Stop ends the worker before it drains what is left.
 */
#include "modules/utility/CommandLauncher.h"

#include <chrono>
#include <cstdint>
#include <exception>

#include "platform/win/MessageBox.h"
#include "platform/win/ProcessStart.h"
#include "platform/win/Utf8.h"

namespace {

// How often the launcher looks for new commands: a trigger starts its
// command within this time.
constexpr std::chrono::milliseconds kPollPeriod{5};

// Empty text counts as blank too.
bool IsBlank(std::u16string_view text) noexcept
{
    return text.find_first_not_of(u" \t") == std::u16string_view::npos;
}

}  // namespace

CommandLauncher::CommandLauncher(std::u16string title, std::filesystem::path folder)
    : title_(std::move(title)), folder_(std::move(folder)), worker_(kPollPeriod)
{}

CommandLauncher::~CommandLauncher()
{
    // The worker's function uses this object, so the thread has to end before the members go.
    Stop();
}

bool CommandLauncher::Start()
{
    return worker_.Start([this] { Drain(); });
}

void CommandLauncher::Stop() noexcept
{
    worker_.Stop();
    // Drain builds strings and can throw, and an exception leaving this noexcept function would
    // end the process.
    try {
        Drain();
    } catch (const std::exception&) {
        // Out of memory while starting the last commands: they are lost.
    }
}

bool CommandLauncher::Request(std::u16string_view command) noexcept
{
    const int bytes = static_cast<int>(sizeof(int32_t) + command.size() * sizeof(char16_t));
    // The length is tested first, so the narrowed byte count matters only for lengths that fit an
    // int.
    if (command.size() > kMaxCommandLength || queue_.FreeSpace() < bytes) {
        refused_.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    const auto length = static_cast<int32_t>(command.size());
    queue_.Push(sizeof length, &length);
    if (!command.empty()) queue_.Push(static_cast<int>(command.size() * sizeof(char16_t)), command.data());
    // Committed once, after both parts. Drain checks only that a length is readable and then takes
    // the text for granted.
    queue_.Commit();
    return true;
}

void CommandLauncher::Drain()
{
    int failures = 0;
    std::u16string first_failure;
    while (queue_.ReadableBytes() >= static_cast<int>(sizeof(int32_t))) {
        int32_t length = 0;
        queue_.Pop(sizeof length, &length);
        std::u16string command(static_cast<size_t>(length), u'\0');
        if (length > 0) queue_.Pop(length * static_cast<int>(sizeof(char16_t)), command.data());
        // Nothing to start: not a failure.
        if (IsBlank(command)) continue;
        const vn::win::ProcessStartResult r = vn::win::StartProcess(command, folder_);
        if (r.started) {
            started_.fetch_add(1, std::memory_order_acq_rel);
            continue;
        }
        failed_.fetch_add(1, std::memory_order_acq_rel);
        // One box per pass however many fail, so a trigger at audio rate
        // cannot flood the user.
        if (failures++ == 0) first_failure = u"Could not start \"" + command + u"\": " + vn::win::Utf8ToUtf16(r.error);
    }
    // With three failures the box names the first and adds "2 more commands failed".
    if (failures > 1)
        first_failure += u" (" + vn::win::Utf8ToUtf16(std::to_string(failures - 1)) + u" more commands failed)";
    if (failures > 0) Report(first_failure);
    // Reading and clearing in one step means a refusal counted meanwhile is kept for the next
    // report.
    if (const int refused = refused_.exchange(0, std::memory_order_relaxed); refused > 0)
        Report(vn::win::Utf8ToUtf16(std::to_string(refused)) + u" commands not started: too many at once");
}

void CommandLauncher::Report(std::u16string_view text) const
{
    std::u16string full = title_;
    full += u" : ";
    full += text;
    vn::win::ShowMessageBox(full, u"", vn::win::MB_OK | vn::win::MB_ICONWARNING);
}
