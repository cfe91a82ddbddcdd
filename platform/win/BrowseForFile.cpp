/*
 * Keeps one process-wide dialog function that SetFileDialog swaps and BrowseForFile calls; a
 * caller can reinstall the returned one later.
 */
#include "platform/win/BrowseForFile.h"

#include "platform/win/MessageBox.h"

namespace {
FileDialog g_dialog = nullptr;
}

FileDialog SetFileDialog(FileDialog dialog)
{
    FileDialog previous = g_dialog;
    g_dialog = dialog;
    return previous;
}

int BrowseForFile(bool open, const CString& extension, CString& fileName)
{
    return g_dialog ? g_dialog(open, extension, fileName) : vn::win::IDCANCEL;
}
