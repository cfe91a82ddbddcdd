#pragma once
// Conversions between the system's wide (UTF-16) text and the narrow text
// of library, host and file boundaries. The narrow ("ANSI") code page of
// this platform is UTF-8; a cut never splits a character. Any thread.

#include <string>
#include <string_view>

#include "platform/text/CString.h"

// The text in the narrow code page, cut to at most bufferSize - 1 bytes and
// always zero-terminated (bufferSize >= 1). Returns the bytes written,
// terminator included; 0 when there is no buffer.
int CStringToAnsiBuffer(const CString& text, char* buffer, int bufferSize);

// Copies the text and its terminator, at most bufferSize units; a longer
// text is cut to bufferSize - 1 units (never inside a surrogate pair) and
// terminated.
void CStringToWideBuffer(const CString& text, char16_t* buffer, int bufferSize);

std::u16string AnsiToWString(std::string_view narrow);
std::string CStringToAnsiString(const CString& text);
CString WStringToCString(const std::u16string& text);
std::u16string CStringToWString(const CString& text);
