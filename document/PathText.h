#pragma once
// Pieces of file paths. Stored paths may use "\" or "/"; both divide the
// parts here. Any thread, no state.

#include "platform/text/CString.h"

// The text after the last separator; the whole path when there is none.
CString RemovePath(const CString& path);
// The text before the last "."; unchanged when a separator comes first
// (scanning back from the end) or there is no "." at index 1 or later.
CString RemoveExtension(const CString& path);
// The lower-cased text after the last "."; empty under the same rule.
CString GetExtension(const CString& path);
// True when there is such a "." (the extension after it may be empty).
bool HasExtension(const CString& path);
// folder + name with exactly one separator between them: a "\" is added to
// a non-empty folder that does not end in a separator ("/" when the folder
// already uses "/"), and one leading separator of the name is dropped. An
// empty folder gives the name alone.
CString CombinePath(const CString& folder, const CString& name);

struct PathParts {
    CString title;      // RemovePath(RemoveExtension(path))
    CString folder;     // what comes before the title, with its final separator
    CString extension;  // GetExtension(path)
};
PathParts SplitPath(const CString& path);

// False for an empty path; otherwise true when the file can be opened for
// reading (a folder is not a file).
bool FileExists(const CString& path);
