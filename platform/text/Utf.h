#pragma once
// UTF-8 <-> UTF-16 conversion. UTF-8 is this platform's narrow ("ANSI") code
// page. Malformed input never fails: each maximal invalid subsequence of UTF-8
// and each lone surrogate of UTF-16 becomes U+FFFD. Any thread.

#include <cstddef>
#include <string>
#include <string_view>

namespace vn::text {

inline constexpr char16_t kReplacementChar = u'\uFFFD';

std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

// The UTF-8 form of utf16, cut to at most maxBytes bytes without splitting a
// character (a surrogate pair counts as one character).
std::string Utf16ToUtf8Limited(std::u16string_view utf16, std::size_t maxBytes);

// Number of UTF-16 units of text[0..count) that form whole characters: count,
// or count - 1 when the last unit kept would be the high half of a pair.
std::size_t Utf16CutPoint(std::u16string_view text, std::size_t count);

// Decodes the character at utf16[i] (i < size) and advances i past it; a lone
// surrogate reads as U+FFFD.
char32_t NextCodePoint(std::u16string_view utf16, std::size_t& i) noexcept;
// Writes the UTF-8 form of cp (at most U+10FFFF) to out, which has room for 4
// bytes; returns the byte count. Does not allocate.
int EncodeUtf8(char32_t cp, char* out) noexcept;

inline bool IsHighSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}
inline bool IsLowSurrogate(char16_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

}  // namespace vn::text
