/*
 * Decides how dialogs, popup menus, file dialogs and system commands run, with or without a user.
 * The headless services answer from scripts and record what was asked, while the interactive ones
 * run a nested loop until the dialog or menu is over. ModalServicesFor picks the services for a
 * window: those registered for its root, then for its owner's root, then the default, and last the
 * shared headless ones. The registry and the default hold plain pointers and own nothing, so
 * services must be unregistered before they are destroyed.
 */
#include "platform/wnd/ModalServices.h"

#include <map>

#include "platform/wnd/Dialogs.h"
#include "platform/wnd/Input.h"
#include "platform/wnd/MenuTracker.h"
#include "platform/wnd/Messaging.h"
#include "platform/wnd/Roots.h"
#include "platform/wnd/WindowTree.h"
#include "platform/wnd/Windows.h"

namespace vn::wnd {
namespace {

// A function-local static is built on first use, so registering works even during the start-up of
// other globals.
std::map<HWND, ModalServices*>& Registered()
{
    static std::map<HWND, ModalServices*> registered;
    return registered;
}

ModalServices* g_default = nullptr;

}  // namespace

void HeadlessModalServices::RunDialog(HWND dialog)
{
    ++dialogsRun;
    if (dialogScript) {
        // Runs a copy, because the script may replace or reset dialogScript while it runs.
        auto script = dialogScript;
        script(dialog);
    }
    RunUntilIdle();
    // A dialog the script left open is cancelled, so a modal call cannot hang without a user.
    if (IsWindow(dialog) && !DialogEnded(dialog)) EndDialog(dialog, IDCANCEL);
}

UINT HeadlessModalServices::TrackPopupMenu(HMENU menu, UINT flags, POINT screen, HWND owner)
{
    ++menusTracked;
    return menuScript ? menuScript(menu, flags, screen, owner) : 0;
}

FileDialogResult HeadlessModalServices::ShowFileDialog(const FileDialogRequest& request)
{
    fileRequests.push_back(request);
    return fileScript ? fileScript(request) : FileDialogResult{};
}

// Returns the reason for refusing, or nothing if the verb is allowed. Only A to Z are folded and
// the names compared are lower case, so "OPEN" passes and "print" is refused.
std::optional<std::u16string> RefusedSystemVerb(std::u16string_view verb)
{
    auto is = [verb](std::u16string_view name) {
        if (verb.size() != name.size()) return false;
        for (std::size_t i = 0; i < verb.size(); ++i) {
            char16_t c = verb[i];
            if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
            if (c != name[i]) return false;
        }
        return true;
    };
    if (verb.empty() || is(u"open") || is(u"edit") || is(u"explore")) return std::nullopt;
    return u"\"" + std::u16string(verb) + u"\" is not available here: the desktop can only open a file";
}

SystemCommandResult HeadlessModalServices::RunSystemCommand(const SystemCommandRequest& request)
{
    commandRequests.push_back(request);
    // A script answers first, even for verbs that would be refused.
    if (commandScript) return commandScript(request);
    if (std::optional<std::u16string> why = RefusedSystemVerb(request.verb))
        return SystemCommandResult{.error = std::move(*why), .refused = true};
    return SystemCommandResult{false, u"no display: programs are not started without one"};
}

void HeadlessModalServices::Reset()
{
    dialogScript = {};
    menuScript = {};
    fileScript = {};
    commandScript = {};
    fileRequests.clear();
    commandRequests.clear();
    dialogsRun = 0;
    menusTracked = 0;
}

void InteractiveModalServices::RunDialog(HWND dialog)
{
    RunLoopUntil([dialog] { return !IsWindow(dialog) || DialogEnded(dialog); });
}

UINT InteractiveModalServices::TrackPopupMenu(HMENU menu, UINT flags, POINT screen, HWND owner)
{
    MenuTracker tracker(menu, flags, screen, owner);
    // The tracker can be finished as soon as it is built; then no hook is installed and no loop
    // runs.
    if (tracker.Done()) return tracker.Result();
    detail::WindowSystem& system = detail::System();
    std::function<bool(MSG&)> previous = system.preTranslate;
    // Holds the tracker by reference, so the previous hook must be back before this function
    // returns. Messages the menu does not take go on to that hook.
    system.preTranslate = [&tracker, previous](MSG& m) {
        if (tracker.Handle(m)) return true;
        return previous ? previous(m) : false;
    };
    // A capture would send the pointer elsewhere while the menu is up.
    if (GetCapture()) ReleaseCapture();
    RunLoopUntil([&] { return tracker.Done() || !IsWindow(owner); });
    system.preTranslate = previous;
    // The loop also ends when the owner window dies; the menu then has no result and 0 means
    // nothing was chosen.
    return tracker.Done() ? tracker.Result() : 0;
}

HeadlessModalServices& Headless()
{
    static HeadlessModalServices headless;
    return headless;
}

void RegisterModalServices(HWND root, ModalServices* services)
{
    if (services)
        Registered()[root] = services;
    else
        Registered().erase(root);
}

void UnregisterModalServices(HWND root)
{
    Registered().erase(root);
}

void SetDefaultModalServices(ModalServices* services)
{
    g_default = services;
}

ModalServices* DefaultModalServices() noexcept
{
    return g_default;
}

ModalServices& ModalServicesFor(HWND window)
{
    auto& registered = Registered();
    // The window's own root comes first, so services registered for it win over those of its
    // owner.
    for (HWND root : {RootWindow(window), RootOwnerRoot(RootWindow(window))}) {
        if (!root) continue;
        auto it = registered.find(root);
        if (it != registered.end()) return *it->second;
    }
    return g_default ? *g_default : Headless();
}

}  // namespace vn::wnd
