#pragma once
// Windows-1252 ("Western European") conversion, for the places that name code
// page 1252 explicitly. Any thread.

#include <string>
#include <string_view>

namespace vn::text {

// Every byte maps to one UTF-16 unit; the five bytes that 1252 leaves
// undefined (81 8D 8F 90 9D) map to the C1 controls of the same value, as the
// system converter does.
char16_t Cp1252ToUnicode(unsigned char byte);
std::u16string Cp1252ToUtf16(std::string_view bytes);

// Characters outside the code page become the replacement byte; a surrogate
// pair counts as one character.
std::string Utf16ToCp1252(std::u16string_view text, char replacement = '?');

}  // namespace vn::text
