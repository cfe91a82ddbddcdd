#pragma once
// What runs modally or reaches outside the window system: popup menus,
// modal dialog loops, the file dialog and the system command. One interface
// with three kinds of implementation:
//  - HeadlessModalServices, the default without a display: tests script
//    what each request answers;
//  - InteractiveModalServices, our own menu windows and dialog loops over a
//    loop that a display provides (the X11 presenter);
//  - the presenter's, which adds the file dialog and the system command.
// Requests go to the services registered for the root that the owner window
// belongs to, else to the default ones, else to the headless ones.
// GUI thread only.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/wnd/WndTypes.h"

namespace vn::wnd {

struct FileDialogRequest {
    bool open = true;  // an open dialog, else a save dialog
    std::u16string title;
    std::u16string initialPath;       // a file or folder to start from
    std::u16string defaultExtension;  // without the dot
    // Pairs of a description and patterns separated by ";" ("*.wav;*.aif").
    std::vector<std::pair<std::u16string, std::u16string>> filters;
    HWND owner = nullptr;
};

struct FileDialogResult {
    std::optional<std::u16string> path;  // nothing when cancelled or failed
    std::u16string error;                // why it failed (empty when cancelled or chosen)
};

struct SystemCommandRequest {
    std::u16string verb;    // "", "open", "edit", "explore", "find", "print", "properties"
    std::u16string target;  // a file, folder or address
    HWND owner = nullptr;
};

struct SystemCommandResult {
    bool started = false;
    std::u16string error;
    // The verb has no counterpart on this platform ("find", "print",
    // "properties"); error says why. Other failures leave it false.
    bool refused = false;
};

// Why this platform refuses a verb of the shell, or nothing for the verbs
// it carries out: the empty verb (the file's default action), "open",
// "edit" and "explore", in any case.
std::optional<std::u16string> RefusedSystemVerb(std::u16string_view verb);

class ModalServices {
public:
    virtual ~ModalServices() = default;
    // Runs the modal loop of a shown dialog until EndDialog ends it or it is
    // destroyed.
    virtual void RunDialog(HWND dialog) = 0;
    // The command chosen from the popup menu at a screen point, or 0.
    virtual UINT TrackPopupMenu(HMENU menu, UINT flags, POINT screen, HWND owner) = 0;
    virtual FileDialogResult ShowFileDialog(const FileDialogRequest& request) = 0;
    virtual SystemCommandResult RunSystemCommand(const SystemCommandRequest& request) = 0;
};

// Scripted answers for tests. Without a script: dialogs end with IDCANCEL,
// menus answer 0, file dialogs are cancelled, and system commands start
// nothing, refusing the verbs the platform refuses (each request is
// recorded).
class HeadlessModalServices final : public ModalServices {
public:
    std::function<void(HWND dialog)> dialogScript;
    std::function<UINT(HMENU menu, UINT flags, POINT screen, HWND owner)> menuScript;
    std::function<FileDialogResult(const FileDialogRequest&)> fileScript;
    std::function<SystemCommandResult(const SystemCommandRequest&)> commandScript;

    std::vector<FileDialogRequest> fileRequests;
    std::vector<SystemCommandRequest> commandRequests;
    int dialogsRun = 0;
    int menusTracked = 0;

    void RunDialog(HWND dialog) override;
    UINT TrackPopupMenu(HMENU menu, UINT flags, POINT screen, HWND owner) override;
    FileDialogResult ShowFileDialog(const FileDialogRequest& request) override;
    SystemCommandResult RunSystemCommand(const SystemCommandRequest& request) override;
    // Back to no scripts and no records.
    void Reset();
};

// Menus and dialogs of our own windows over a loop that the subclass runs.
class InteractiveModalServices : public ModalServices {
public:
    void RunDialog(HWND dialog) override;
    UINT TrackPopupMenu(HMENU menu, UINT flags, POINT screen, HWND owner) override;

protected:
    // Pumps the display's events and the idle turn until done() is true (or
    // the display goes away).
    virtual void RunLoopUntil(const std::function<bool()>& done) = 0;
};

HeadlessModalServices& Headless();
void RegisterModalServices(HWND root, ModalServices* services);
void UnregisterModalServices(HWND root);
// The services for windows that belong to no registered root (null: the
// headless ones).
void SetDefaultModalServices(ModalServices* services);
ModalServices* DefaultModalServices() noexcept;
ModalServices& ModalServicesFor(HWND window);

}  // namespace vn::wnd
