#pragma once
// Opening files and the file dialog, through the modal services of the
// owner's root (a display runs the desktop's programs; headless runs
// nothing). GUI thread only.

#include <string>
#include <string_view>

#include "platform/text/CString.h"
#include "platform/wnd/ModalServices.h"
#include "platform/wnd/WndTypes.h"

class CWnd;

namespace vn::wnd {

// The platform's answer: above 32 when started, else an error number.
std::intptr_t ShellExecute(HWND owner, std::u16string_view verb, std::u16string_view file,
                           std::u16string_view parameters, std::u16string_view directory, int show);

// Filter text as the class library writes it: pairs of a description and
// patterns, each followed by "|", the whole ended by "|" ("Wave|*.wav||").
std::vector<std::pair<std::u16string, std::u16string>> ParseFilterText(std::u16string_view filter);

}  // namespace vn::wnd

inline constexpr vn::wnd::DWORD OFN_READONLY = 0x00000001;
inline constexpr vn::wnd::DWORD OFN_OVERWRITEPROMPT = 0x00000002;
inline constexpr vn::wnd::DWORD OFN_HIDEREADONLY = 0x00000004;
inline constexpr vn::wnd::DWORD OFN_NOCHANGEDIR = 0x00000008;
inline constexpr vn::wnd::DWORD OFN_PATHMUSTEXIST = 0x00000800;
inline constexpr vn::wnd::DWORD OFN_FILEMUSTEXIST = 0x00001000;

// The class library's file dialog over the services' file dialog.
class CFileDialog {
public:
    CFileDialog(bool openFileDialog, std::u16string_view defaultExtension = {}, std::u16string_view fileName = {},
                vn::wnd::DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, std::u16string_view filter = {},
                CWnd* parent = nullptr);
    virtual ~CFileDialog() = default;

    // IDOK when a file was chosen, IDCANCEL otherwise (a failure of the
    // dialog itself is shown as a message box).
    virtual std::intptr_t DoModal();
    CString GetPathName() const { return path_; }
    CString GetFileName() const;
    CString GetFileExt() const;
    CString GetFileTitle() const;

    std::u16string m_title;
    std::u16string m_initialFolder;

private:
    vn::wnd::FileDialogRequest request_;
    CString path_;
    CWnd* parent_;
};
