/*
 * Cuts stored paths into folder, title and extension, and tests for files. The extension rules all
 * rest on ExtensionDot, so the functions agree on where a title ends.
 */
#include "document/PathText.h"

#include <cstdio>

#include "platform/win/Files.h"
#include "platform/win/StoredPath.h"

namespace {

// Index of the extension's ".", or -1.
int ExtensionDot(const CString& path)
{
    // Index 0 is left out, so ".cfg" alone has no extension. For "a.b\c" the separator is met
    // first and the answer is -1.
    for (int i = path.GetLength() - 1; i >= 1; --i) {
        const char16_t c = path.GetAt(i);
        if (vn::win::IsPathSeparator(c)) return -1;
        if (c == u'.') return i;
    }
    return -1;
}

}  // namespace

CString RemovePath(const CString& path)
{
    return CString(vn::win::StoredFileName(path.view()));
}

CString RemoveExtension(const CString& path)
{
    const int dot = ExtensionDot(path);
    return dot < 0 ? path : path.Left(dot);
}

CString GetExtension(const CString& path)
{
    const int dot = ExtensionDot(path);
    if (dot < 0) return CString();
    CString extension = path.Mid(dot + 1);
    extension.MakeLower();
    return extension;
}

bool HasExtension(const CString& path)
{
    return ExtensionDot(path) >= 0;
}

CString CombinePath(const CString& folder, const CString& name)
{
    return CString(vn::win::JoinStoredPath(folder.view(), name.view()));
}

PathParts SplitPath(const CString& path)
{
    PathParts parts;
    parts.extension = GetExtension(path);
    const CString stem = RemoveExtension(path);
    parts.title = RemovePath(stem);
    // Works because the title is the tail of the stem: "songs\Lead.TXT" gives stem "songs\Lead",
    // title "Lead", folder "songs\" and extension "txt".
    parts.folder = stem.Left(stem.GetLength() - parts.title.GetLength());
    return parts;
}

bool FileExists(const CString& path)
{
    if (path.IsEmpty()) return false;
    const auto file = vn::win::ToOsPath(path.view());
    // Tested before opening, because on some systems fopen succeeds on a folder in read mode.
    if (vn::win::FolderExists(file)) return false;
    std::FILE* f = std::fopen(file.c_str(), "r");
    if (!f) return false;
    std::fclose(f);
    return true;
}
