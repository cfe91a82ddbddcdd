/*
 * Supplies the scanning and copying steps under the XML parser. The searches walk a
 * zero-terminated text, while the copies work on a range [from, to). Where an escape character is
 * given, it is passed over together with the character after it; zero turns that off. XmlSetString
 * trims the range and then copies it through XmlCopyUnescaped, which takes its capacity from
 * XmlEscapedLength.
 */
#include "registry/XmlText.h"

namespace {

// The standard wide lower-case mapping for the characters descriptions use.
char16_t FoldCase(char16_t c)
{
    if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c - u'A' + u'a');
    return c;
}

bool InSet(char16_t c, const char16_t* set)
{
    for (; *set; ++set)
        if (*set == c) return true;
    return false;
}

}  // namespace

bool XmlIsSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f';
}

const char16_t* XmlSkipSpace(const char16_t* text)
{
    while (*text && XmlIsSpace(*text)) ++text;
    return text;
}

const char16_t* XmlFindCharOf(const char16_t* text, const char16_t* set)
{
    for (; *text; ++text)
        if (InSet(*text, set)) return text;
    return nullptr;
}

const char16_t* XmlFindCharOfEscaped(const char16_t* text, const char16_t* set, char16_t escape)
{
    for (; *text; ++text) {
        if (escape && *text == escape) {
            // The position after a lone last escape is the terminating zero, the same result as
            // for a search that finds nothing.
            if (!text[1]) return text + 1;
            ++text;
            continue;
        }
        if (InSet(*text, set)) return text;
    }
    return text;
}

const char16_t* XmlFindChar(const char16_t* text, char16_t c, char16_t escape)
{
    const char16_t set[] = {c, u'\0'};
    return XmlFindCharOfEscaped(text, set, escape);
}

int XmlCompareNoCase(const char16_t* text, const char16_t* other, size_t count, char16_t escape)
{
    for (size_t i = 0; i < count; ++i) {
        // An escape right before the terminating zero is compared as itself, so text never moves
        // past its end.
        if (escape && *text == escape && text[1]) ++text;
        const char16_t a = FoldCase(*text);
        const char16_t b = FoldCase(other[i]);
        if (a != b) return a < b ? -1 : 1;
        // Both strings end here, so neither is read further even when count is larger.
        if (!a) return 0;
        ++text;
    }
    return 0;
}

const char16_t* XmlFindNoCase(const char16_t* text, const char16_t* pattern, size_t count, char16_t escape)
{
    for (; *text; ++text) {
        if (XmlCompareNoCase(text, pattern, count, escape) == 0) return text;
        if (escape && *text == escape && text[1]) ++text;
    }
    return nullptr;
}

size_t XmlEscapedLength(char16_t escape, const char16_t* from, const char16_t* to)
{
    size_t n = 0;
    // The four characters a\"b count as 3. An escape at the very end of the range counts as a
    // character, just as XmlCopyUnescaped copies it.
    for (const char16_t* p = from; p < to; ++p, ++n)
        if (escape && *p == escape && p + 1 < to) ++p;
    return n;
}

void XmlCopyUnescaped(std::u16string& target, char16_t escape, const char16_t* from, const char16_t* to)
{
    target.clear();
    target.reserve(XmlEscapedLength(escape, from, to));
    for (const char16_t* p = from; p < to; ++p) {
        if (escape && *p == escape && p + 1 < to) ++p;
        target.push_back(*p);
    }
}

void XmlSetString(const char16_t* from, const char16_t* to, std::u16string& target, bool trim, char16_t escape)
{
    if (trim) {
        while (from < to && XmlIsSpace(*from)) ++from;
        while (to > from && XmlIsSpace(to[-1])) --to;
    }
    if (from >= to) return;
    if (escape)
        XmlCopyUnescaped(target, escape, from, to);
    else
        target.assign(from, to);
}

bool XmlIsBlank(const std::u16string& text)
{
    for (char16_t c : text)
        if (!XmlIsSpace(c)) return false;
    return true;
}
