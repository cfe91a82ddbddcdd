#pragma once
// The system command: a file, folder or address opened by the desktop
// through xdg-open, started with an argument vector (never a shell) by the
// process-start helper of platform/win. Any thread but the audio thread.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/wnd/ModalServices.h"

namespace vn::x11 {

// One argument quoted by the Windows rules, so that splitting the command
// line gives it back unchanged.
std::u16string QuoteArgument(std::u16string_view argument);

// The words of the program that carries out the request, the program
// first; nothing and the reason for verbs the desktop has no program for
// (RefusedSystemVerb) and for an empty target.
std::optional<std::vector<std::u16string>> SystemCommandArguments(const vn::wnd::SystemCommandRequest& request,
                                                                  std::u16string* error);

vn::wnd::SystemCommandResult RunSystemCommand(const vn::wnd::SystemCommandRequest& request);

}  // namespace vn::x11
