/*
 * Serves the window layer's requests for nested loops, file dialogs and system commands on top of
 * a host that pumps events. The file dialog is an external program, and the host is pumped while
 * it runs, so windows keep being served.
 */
#include "platform/x11/DisplayServices.h"

#include "platform/text/Utf.h"
#include "platform/wnd/Messaging.h"
#include "platform/wnd/Windows.h"
#include "platform/x11/CapturedProcess.h"
#include "platform/x11/FileDialogCommand.h"
#include "platform/x11/SystemCommand.h"

namespace vn::x11 {
namespace {

constexpr int kIdleWaitMs = 10;  // the longest a loop sleeps with nothing to do

}  // namespace

void DisplayServices::RunLoopUntil(const std::function<bool()>& done)
{
    while (!done()) {
        if (!host_.PumpOnce()) return;
        // Tested again because the pump may have met the condition, and waiting first would delay
        // the return.
        if (done()) return;
        host_.WaitForEvents(vn::wnd::HasPendingWork() ? 0 : kIdleWaitMs);
    }
}

vn::wnd::FileDialogResult DisplayServices::ShowFileDialog(const vn::wnd::FileDialogRequest& request)
{
    const auto argv = FileDialogCommand(request);
    if (!argv) {
        vn::wnd::FileDialogResult none;
        none.error = u"No file dialog program was found: install zenity or kdialog.";
        return none;
    }
    // As modal as the platform's: our windows show but take no input.
    vn::wnd::HWND owner = request.owner ? vn::wnd::GetAncestor(request.owner, vn::wnd::GA_ROOT) : host_.HostRoot();
    // Remembers whether this call does the disabling: an owner that was already disabled stays so
    // afterwards.
    const bool disable = owner && vn::wnd::IsWindowEnabled(owner);
    if (disable) vn::wnd::EnableWindow(owner, false);
    const CapturedRun run = RunCapturingOutput(*argv, [this] { host_.PumpOnce(); });
    // Pumping may have destroyed the owner meanwhile.
    if (disable && vn::wnd::IsWindow(owner)) vn::wnd::EnableWindow(owner, true);
    return FileDialogResultOf(request, argv->front(), run);
}

vn::wnd::SystemCommandResult DisplayServices::RunSystemCommand(const vn::wnd::SystemCommandRequest& request)
{
    // Without the qualifier the name would find this member and recurse.
    return x11::RunSystemCommand(request);
}

}  // namespace vn::x11
