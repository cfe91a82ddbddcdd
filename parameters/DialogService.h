#pragma once
// Modal dialogs of patch memory go through one process-wide service, so that
// the panel layer can show real dialogs and headless runs answer at once.
// The default answers Cancel. GUI thread only.

#include <cstdint>

class CString;
class CUG_with_patches;
class IGuiHost;
class IGuiHostParameter;

class DialogService {
public:
    virtual ~DialogService() = default;
    // The modal "Assign Controller" dialog over the desktop window: edits the
    // parameter's controller assignment through the host's field operations.
    // Answers IDOK or IDCANCEL.
    virtual int AssignController(IGuiHost* host, IGuiHostParameter* parameter) = 0;
    // The modal "Patch Copy" dialog without a parent: copies the owner's
    // current program into a range of its programs. The default does nothing.
    virtual void CopyPrograms(CUG_with_patches& /*owner*/) {}
    // The modal about box showing text, owned by parent (a CWnd*, or null).
    // The default shows nothing.
    virtual void ShowAbout(const CString& /*text*/, void* /*parent*/) {}
};

// The installed service (the headless default when none was installed).
DialogService& GetDialogService();
// Installs a service (null: the headless default) and answers the previous
// one (null when that was the default).
DialogService* SetDialogService(DialogService* service);
