#pragma once
// The file dialog of the desktop: the argument vectors of zenity and
// kdialog for a request, and what a finished run means. Any thread.

#include <optional>
#include <string>
#include <vector>

#include "platform/wnd/ModalServices.h"
#include "platform/x11/CapturedProcess.h"

namespace vn::x11 {

std::vector<std::string> ZenityArguments(const vn::wnd::FileDialogRequest& request);
std::vector<std::string> KDialogArguments(const vn::wnd::FileDialogRequest& request);

// The command for the first of zenity and kdialog found on PATH; nothing
// when neither is installed.
std::optional<std::vector<std::string>> FileDialogCommand(const vn::wnd::FileDialogRequest& request);

// A chosen path (with the default extension added to a saved name that has
// none), a cancel (exit code 1) or an error.
vn::wnd::FileDialogResult FileDialogResultOf(const vn::wnd::FileDialogRequest& request, const std::string& program,
                                             const CapturedRun& run);

}  // namespace vn::x11
