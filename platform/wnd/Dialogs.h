#pragma once
// Dialogs: windows of the dialog class made from a template, the dialog
// manager's keyboard (Tab and Shift+Tab through the WS_TABSTOP controls,
// Enter for the default button, Escape for IDCANCEL), modal runs through
// the modal services (ModalServices.h), and message boxes. GUI thread only.

#include <string>
#include <string_view>

#include "platform/wnd/DialogTemplate.h"
#include "platform/wnd/Messages.h"
#include "platform/wnd/WndTypes.h"

namespace vn::wnd {

inline constexpr UINT DM_GETDEFID = WM_USER + 0;
inline constexpr UINT DM_SETDEFID = WM_USER + 1;
inline constexpr WORD DC_HASDEFID = 0x534B;
inline constexpr UINT WM_NEXTDLGCTL = 0x0028;

// Creates the dialog and its controls (hidden unless the template says
// WS_VISIBLE), sends WM_INITDIALOG, and when that answers non-zero gives
// the focus to the first tab stop. `proc` may be null (the class library
// handles the messages in its own window procedure).
HWND CreateDialogIndirectParam(HINSTANCE instance, const DialogTemplate& dialog, HWND owner, DLGPROC proc, LPARAM init);
// Creates and runs a dialog modally; answers EndDialog's value, -1 when the
// dialog could not be made or went without EndDialog.
std::intptr_t DialogBoxIndirectParam(HINSTANCE instance, const DialogTemplate& dialog, HWND owner, DLGPROC proc,
                                     LPARAM init);
// Runs an existing dialog modally: the owner's root is disabled, the dialog
// shown and the modal services' loop run until EndDialog; the dialog is
// destroyed and the focus given back to `focusBack` (null: the window that
// has it now, when that is outside the dialog), else to the owner.
std::intptr_t RunModalDialog(HWND dialog, HWND owner, HWND focusBack = nullptr);
bool EndDialog(HWND dialog, std::intptr_t result);
// Whether EndDialog was called, and with what.
bool DialogEnded(HWND dialog, std::intptr_t* result = nullptr);

// The dialog manager's handling of a key message for a window inside the
// dialog; true when it used the message.
bool IsDialogMessage(HWND dialog, MSG* msg);
HWND GetNextDlgTabItem(HWND dialog, HWND control, bool previous);
// Dialog units to pixels by the dialog's font.
bool MapDialogRect(HWND dialog, RECT* rect);
LONG GetDialogBaseUnits();
LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

bool SetDlgItemText(HWND dialog, int id, std::u16string_view text);
std::u16string GetDlgItemText(HWND dialog, int id);
bool SetDlgItemInt(HWND dialog, int id, UINT value, bool isSigned);
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, bool isSigned);
bool CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);

// A message box through the process-wide message sink (platform/win).
int MessageBox(HWND owner, std::u16string_view text, std::u16string_view caption, UINT type);
// The same box as a modal dialog of our own controls (what a display's
// message sink shows).
int MessageBoxDialog(HWND owner, std::u16string_view text, std::u16string_view caption, UINT type);

}  // namespace vn::wnd
