#pragma once
// Wide strings in an MFC archive.

#include <string>

class CArchive;

// Writes the text as an archive CString in its Unicode form (length prefix
// with the Unicode marker, then the UTF-16 units).
void ArchiveWriteWString(CArchive& ar, const std::u16string& text);
// Reads an archive CString of either form (narrow text is decoded from the
// narrow code page). Raises the archive's exceptions on a short read.
void ArchiveReadWString(CArchive& ar, std::u16string& text);
