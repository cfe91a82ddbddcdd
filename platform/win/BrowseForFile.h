#pragma once

// The common file dialog for modules and panels. Without a dialog installed
// (no panel layer, tests) it answers IDCANCEL and leaves the name alone.
// GUI thread only.

#include "platform/text/CString.h"

// Shows the dialog; fileName holds the proposal and receives the choice.
// Answers IDOK when a file was chosen.
using FileDialog = int (*)(bool open, const CString& extension, CString& fileName);

// Installs dialog (null: none) and answers the one it replaces.
FileDialog SetFileDialog(FileDialog dialog);

int BrowseForFile(bool open, const CString& extension, CString& fileName);
