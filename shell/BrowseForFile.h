#pragma once
// The file dialog of the application object, for files of one extension:
// the filter names the type as the module registry describes it, the dialog
// starts beside the proposed name or, without one, in the folder last chosen
// for the type, and a choice inside the plug-in's data folder comes back
// relative to it. Shown through the modal services of the owner's root (a
// display runs the desktop's dialog; headless, tests script it).
// GUI thread only.

#include "platform/text/CString.h"
#include "platform/wnd/ModalServices.h"

struct FileTypeRecord;

// The request for one dialog. fileName: the proposal ("/" or "\"
// separators); dataFolder ends with "/".
vn::wnd::FileDialogRequest FileDialogRequestFor(bool open, const FileTypeRecord& type, const CString& fileName,
                                                const CString& dataFolder);

// A chosen path as the caller gets it back, and its folder (ending with "/")
// as the type's last-used folder.
CString ChosenFileName(const CString& path, const CString& extension, const CString& dataFolder);
CString FolderOf(const CString& path);

// Shows the dialog (open: an Open dialog, else a Save dialog). Answers IDOK
// with the choice in fileName, else IDCANCEL and fileName as it was; a
// dialog that could not be shown says why in a message box.
int BrowseForFile(bool open, const CString& extension, CString& fileName, const CString& dataFolder,
                  vn::wnd::HWND owner);
