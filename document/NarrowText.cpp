/*
 * Converts between CString, UTF-16 and UTF-8 text; the two buffer functions cut and terminate, the
 * others return whole strings.
 */
#include "document/NarrowText.h"

#include <algorithm>
#include <cstring>

#include "platform/text/Utf.h"

int CStringToAnsiBuffer(const CString& text, char* buffer, int bufferSize)
{
    if (!buffer || bufferSize <= 0) return 0;
    // One byte is kept for the terminator: a bufferSize of 4 leaves at most 3 bytes of text.
    const std::string narrow = vn::text::Utf16ToUtf8Limited(text.view(), static_cast<std::size_t>(bufferSize - 1));
    std::memcpy(buffer, narrow.data(), narrow.size());
    buffer[narrow.size()] = '\0';
    return static_cast<int>(narrow.size()) + 1;
}

void CStringToWideBuffer(const CString& text, char16_t* buffer, int bufferSize)
{
    if (!buffer || bufferSize <= 0) return;
    std::size_t count = static_cast<std::size_t>(text.GetLength());
    // The cut may fall one unit short to keep a surrogate pair whole: for one letter followed by a
    // pair, bufferSize 3 copies only the letter.
    if (count > static_cast<std::size_t>(bufferSize - 1))
        count = vn::text::Utf16CutPoint(text.view(), static_cast<std::size_t>(bufferSize - 1));
    std::copy_n(text.GetString(), count, buffer);
    buffer[count] = u'\0';
}

std::u16string AnsiToWString(std::string_view narrow)
{
    return vn::text::Utf8ToUtf16(narrow);
}

std::string CStringToAnsiString(const CString& text)
{
    return vn::text::Utf16ToUtf8(text.view());
}

CString WStringToCString(const std::u16string& text)
{
    return CString(text);
}

std::u16string CStringToWString(const CString& text)
{
    return text.str();
}
