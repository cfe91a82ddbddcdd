#include "platform/win/MessageBox.h"

#include <unistd.h>
#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/win/Utf8.h"

namespace vn::win {

// A plain function so that it works during static initialisation and
// destruction too: one write(2) from a fixed buffer, no allocation, no
// stdio lock.
int ShowOnStandardError(const MessageBoxRequest& request) noexcept
{
    char line[4096];
    std::size_t used = 0;
    auto append = [&](const char* text) {
        std::size_t n = std::strlen(text);
        if (n > sizeof line - 2 - used) n = sizeof line - 2 - used;
        std::memcpy(line + used, text, n);
        used += n;
    };
    append("[message box, ");
    append(IconName(IconOf(request.type)));
    append("] ");
    if (!request.title.empty()) {
        used += Utf16ToUtf8Into(request.title, line + used, sizeof line - 1 - used);
        append(": ");
    }
    used += Utf16ToUtf8Into(request.text, line + used, sizeof line - 1 - used);
    line[used++] = '\n';
    std::size_t done = 0;
    while (done < used) {
        ssize_t n = ::write(STDERR_FILENO, line + done, used - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    return IDOK;
}

namespace {

constinit std::atomic<MessageSink*> g_sink{nullptr};  // null: the default

// Calls in flight, counted in two epochs so that a sink swap waits only for
// calls that may still use the old sink, never for later ones. A call counts
// itself in before it loads the sink (all operations sequentially
// consistent).
constinit std::atomic<unsigned> g_epoch{0};
constinit std::atomic<int> g_callsInFlight[2] = {0, 0};
constinit std::mutex g_swapMutex;  // between swappers only

}  // namespace

MessageIcon IconOf(std::uint32_t type) noexcept
{
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND:
        return MessageIcon::Error;
    case MB_ICONQUESTION:
        return MessageIcon::Question;
    case MB_ICONEXCLAMATION:
        return MessageIcon::Warning;
    case MB_ICONASTERISK:
        return MessageIcon::Information;
    default:
        return MessageIcon::None;
    }
}

const char* IconName(MessageIcon icon) noexcept
{
    switch (icon) {
    case MessageIcon::Error:
        return "error";
    case MessageIcon::Question:
        return "question";
    case MessageIcon::Warning:
        return "warning";
    case MessageIcon::Information:
        return "information";
    case MessageIcon::None:
        break;
    }
    return "none";
}

MessageSink* SetMessageSink(MessageSink* sink) noexcept
{
    std::lock_guard lock(g_swapMutex);
    MessageSink* previous = g_sink.exchange(sink);
    // Each counter must be seen at zero once after the exchange; the call that
    // loaded the old sink counted itself in one of them before. Flipping the
    // epoch first lets new calls count elsewhere, so the wait always ends.
    for (int phase = 0; phase < 2; ++phase) {
        unsigned old = g_epoch.load();
        g_epoch.store(old ^ 1u);
        while (g_callsInFlight[old].load() != 0) std::this_thread::yield();
    }
    return previous;
}

int ShowMessageBox(std::u16string_view text, std::u16string_view title, std::uint32_t type) noexcept
{
    const unsigned epoch = g_epoch.load();
    g_callsInFlight[epoch].fetch_add(1);
    MessageSink* sink = g_sink.load();
    MessageBoxRequest request{text, title, type};
    int answer = sink ? sink->Show(request) : ShowOnStandardError(request);
    g_callsInFlight[epoch].fetch_sub(1);
    return answer;
}

}  // namespace vn::win
