#pragma once
// Text helpers of the XML parser. Every helper stops at a terminating zero.
// Honouring escapes: a non-zero escape character makes the next character
// literal, and a doubled escape character stands for itself.
#include <cstddef>
#include <string>

bool XmlIsSpace(char16_t c);
const char16_t* XmlSkipSpace(const char16_t* text);
// First character of the set; null when there is none.
const char16_t* XmlFindCharOf(const char16_t* text, const char16_t* set);
// First character of the set outside escapes; the terminating position when
// there is none.
const char16_t* XmlFindCharOfEscaped(const char16_t* text, const char16_t* set, char16_t escape);
const char16_t* XmlFindChar(const char16_t* text, char16_t c, char16_t escape);
// Case-insensitive comparison of count characters (0: equal), skipping
// escape characters in text; and search for a pattern the same way (null
// when it is not found).
int XmlCompareNoCase(const char16_t* text, const char16_t* other, size_t count, char16_t escape);
const char16_t* XmlFindNoCase(const char16_t* text, const char16_t* pattern, size_t count, char16_t escape);
// The characters of [from, to) without escape characters.
size_t XmlEscapedLength(char16_t escape, const char16_t* from, const char16_t* to);
void XmlCopyUnescaped(std::u16string& target, char16_t escape, const char16_t* from, const char16_t* to);
// An empty range (after trimming, with trim) leaves target unchanged;
// otherwise target becomes the range without its escape characters.
void XmlSetString(const char16_t* from, const char16_t* to, std::u16string& target, bool trim, char16_t escape);
bool XmlIsBlank(const std::u16string& text);
