#pragma once
// The system command: a file, folder or address opened by the desktop
// through xdg-open, started with an argument vector (never a shell) by the
// process-start helper of platform/win. Any thread but the audio thread.

#include <optional>
#include <string>
#include <string_view>

#include "platform/wnd/ModalServices.h"

namespace vn::x11 {

// One argument quoted by the Windows rules, so that splitting the command
// line gives it back unchanged.
std::u16string QuoteArgument(std::u16string_view argument);

// The command line that carries out the request; nothing and the reason
// for verbs the desktop has no program for.
std::optional<std::u16string> SystemCommandLine(const vn::wnd::SystemCommandRequest& request, std::u16string* error);

vn::wnd::SystemCommandResult RunSystemCommand(const vn::wnd::SystemCommandRequest& request);

}  // namespace vn::x11
