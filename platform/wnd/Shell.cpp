/*
 * Turns program launches and file dialogs into requests for the modal services of the owner
 * window, and their results into the platform's return values. CFileDialog gathers its request in
 * the constructor, completes it in DoModal and keeps the chosen path, from which the name,
 * extension and title are cut on demand.
 */
#include "platform/wnd/Shell.h"

#include "platform/win/MessageBox.h"
#include "platform/wnd/CWnd.h"

namespace vn::wnd {

std::intptr_t ShellExecute(HWND owner, std::u16string_view verb, std::u16string_view file, std::u16string_view,
                           std::u16string_view, int)
{
    constexpr std::intptr_t kStarted = 42;
    constexpr std::intptr_t kNotFound = 2;
    SystemCommandRequest request;
    request.verb = std::u16string(verb);
    request.target = std::u16string(file);
    request.owner = owner;
    const SystemCommandResult r = ModalServicesFor(owner).RunSystemCommand(request);
    return r.started ? kStarted : kNotFound;
}

// "Wave|*.wav||" splits into "Wave", "*.wav" and an empty part, which makes one pair; a part left
// without a partner is dropped.
std::vector<std::pair<std::u16string, std::u16string>> ParseFilterText(std::u16string_view filter)
{
    std::vector<std::pair<std::u16string, std::u16string>> out;
    std::vector<std::u16string> parts;
    std::u16string current;
    for (char16_t c : filter) {
        if (c == u'|') {
            parts.push_back(current);
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    // Lets text without the closing bar keep its last pattern.
    if (!current.empty()) parts.push_back(current);
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].empty() && parts[i + 1].empty()) break;
        out.emplace_back(parts[i], parts[i + 1]);
    }
    return out;
}

}  // namespace vn::wnd

CFileDialog::CFileDialog(bool openFileDialog, std::u16string_view defaultExtension, std::u16string_view fileName,
                         vn::wnd::DWORD, std::u16string_view filter, CWnd* parent)
    : parent_(parent)
{
    request_.open = openFileDialog;
    request_.defaultExtension = std::u16string(defaultExtension);
    request_.initialPath = std::u16string(fileName);
    request_.filters = vn::wnd::ParseFilterText(filter);
}

std::intptr_t CFileDialog::DoModal()
{
    // Works on a copy, so the title and folder set since the last call count, and the
    // constructor's values survive for another run.
    vn::wnd::FileDialogRequest request = request_;
    request.title = m_title;
    // A file name given to the constructor wins over the initial folder.
    if (request.initialPath.empty()) request.initialPath = m_initialFolder;
    request.owner = parent_ ? parent_->m_hWnd : nullptr;
    const vn::wnd::FileDialogResult r = vn::wnd::ModalServicesFor(request.owner).ShowFileDialog(request);
    if (!r.error.empty())
        vn::win::ShowMessageBox(r.error, u"File dialog", vn::win::MB_OK | vn::win::MB_ICONEXCLAMATION);
    // On cancel the path from an earlier run stays as it was.
    if (!r.path) return vn::wnd::IDCANCEL;
    path_ = CString(*r.path);
    return vn::wnd::IDOK;
}

CString CFileDialog::GetFileName() const
{
    // The later of the two separators counts. With neither, both searches give -1 and the whole
    // path is the name.
    const int slash = std::max(path_.ReverseFind(u'/'), path_.ReverseFind(u'\\'));
    return path_.Mid(slash + 1);
}

// The part after the last dot, without it: "a.tar.gz" gives "gz", while GetFileTitle gives
// "a.tar".
CString CFileDialog::GetFileExt() const
{
    const CString name = GetFileName();
    const int dot = name.ReverseFind(u'.');
    return dot < 0 ? CString() : name.Mid(dot + 1);
}

CString CFileDialog::GetFileTitle() const
{
    const CString name = GetFileName();
    const int dot = name.ReverseFind(u'.');
    return dot < 0 ? name : name.Left(dot);
}
