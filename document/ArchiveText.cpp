/*
 * Both functions pass the string straight to the archive's own wide-string calls.
 */
#include "document/ArchiveText.h"

#include "platform/mfc/CArchive.h"

void ArchiveWriteWString(CArchive& ar, const std::u16string& text)
{
    ar.WriteCString(text);
}

void ArchiveReadWString(CArchive& ar, std::u16string& text)
{
    text = ar.ReadWideString();
}
