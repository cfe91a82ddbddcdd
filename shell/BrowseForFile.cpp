/*
 * Turns a proposed file name into a dialog request, and the chosen path back into the name that
 * the caller keeps. BrowseForFile fetches the type record of the extension, has the request built
 * from it and shows the dialog. After a choice it writes the folder to the record, where the next
 * request without a name starts, and the shortened name to the caller. Image types get handling of
 * their own in both directions.
 */
#include "shell/BrowseForFile.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/win/MessageBox.h"
#include "platform/win/StoredPath.h"
#include "registry/ModuleRegistry.h"

namespace {

const CString kImageExtension(u"bmp");
const CString kDefaultSkinFolder(u"skins/default/");

bool IsImage(const CString& extension)
{
    return extension.CompareNoCase(kImageExtension) == 0;
}

// ReverseFind answers -1 for a missing character, so the larger result is the last separator of
// either kind, or -1 without one. For "a/b\c.txt" it is 3.
int LastSeparator(const CString& path)
{
    return std::max(path.ReverseFind(u'/'), path.ReverseFind(u'\\'));
}

bool IsSeparator(char16_t c)
{
    return c == u'/' || c == u'\\';
}

// Pairs of label and pattern: "Text" with "txt" gives "Text (*.txt)" and "*.txt". An empty
// extension leaves only the entry for all files.
std::vector<std::pair<std::u16string, std::u16string>> Filters(const FileTypeRecord& type)
{
    std::vector<std::pair<std::u16string, std::u16string>> filters;
    const std::u16string extension = type.extension.str();
    const std::u16string description = type.description.str();
    if (IsImage(type.extension))
        filters.emplace_back(description + u" (*." + extension + u",*.png)", u"*." + extension + u";*.png");
    else if (!extension.empty())
        filters.emplace_back(description + u" (*." + extension + u")", u"*." + extension);
    // "*.*" would hide the many names here that have no dot.
    filters.emplace_back(u"All Files (*.*)", u"*");
    return filters;
}

}  // namespace

vn::wnd::FileDialogRequest FileDialogRequestFor(bool open, const FileTypeRecord& type, const CString& fileName,
                                                const CString& dataFolder)
{
    vn::wnd::FileDialogRequest request;
    request.open = open;
    request.defaultExtension = type.extension.str();
    request.filters = Filters(type);
    CString name = fileName;
    name.Replace(u'\\', u'/');
    if (name.IsEmpty()) {
        request.initialPath = type.folder.str();
        return request;
    }
    // Backslashes are already replaced, so one search is enough. "presets/a.txt" gives 7, hence
    // folder "presets/" and name "a.txt"; a bare name gives -1, hence an empty folder and the
    // whole name.
    const int slash = name.ReverseFind(u'/');
    const CString folder = name.Left(slash + 1);
    CString start = folder;
    if (!vn::win::IsAbsoluteStoredPath(folder.view()))
        start = dataFolder + (IsImage(type.extension) ? kDefaultSkinFolder : CString()) + folder;
    request.initialPath = (start + name.Mid(slash + 1)).str();
    return request;
}

CString FolderOf(const CString& path)
{
    return path.Left(LastSeparator(path) + 1);
}

CString ChosenFileName(const CString& path, const CString& extension, const CString& dataFolder)
{
    // Names on this system are case-sensitive: only the data folder itself
    // is cut, so that the name resolves back to the same file.
    if (dataFolder.IsEmpty() || !path.view().starts_with(dataFolder.view())) return path;
    // With the data folder "/data/", "/data/presets/a.txt" becomes "presets/a.txt".
    CString inside = path.Mid(dataFolder.GetLength());
    if (IsImage(extension)) inside = inside.Mid(LastSeparator(inside) + 1);
    if (!inside.IsEmpty() && IsSeparator(inside[0])) inside = inside.Mid(1);
    return inside;
}

int BrowseForFile(bool open, const CString& extension, CString& fileName, const CString& dataFolder,
                  vn::wnd::HWND owner)
{
    FileTypeRecord* type = ModuleRegistry::Instance().FindOrAddFileType(extension);
    vn::wnd::FileDialogRequest request = FileDialogRequestFor(open, *type, fileName, dataFolder);
    request.owner = owner;
    const vn::wnd::FileDialogResult result = vn::wnd::ModalServicesFor(owner).ShowFileDialog(request);
    if (!result.error.empty())
        vn::win::ShowMessageBox(result.error, u"File dialog", vn::win::MB_OK | vn::win::MB_ICONEXCLAMATION);
    if (!result.path || result.path->empty()) return vn::win::IDCANCEL;
    const CString chosen(*result.path);
    // The dialog may have added records: look the type up again.
    ModuleRegistry::Instance().FindOrAddFileType(extension)->folder = FolderOf(chosen);
    fileName = ChosenFileName(chosen, extension, dataFolder);
    return vn::win::IDOK;
}
