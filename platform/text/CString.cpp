/*
 * Implements a UTF-16 string with int positions and lengths on top of a standard string, m_str.
 * Null text pointers pass through Safe and count as empty text, and Clamp turns out-of-range
 * positions and counts into valid ones, so the slicing and editing methods shorten their work
 * instead of throwing. Searches report -1 when nothing is found. Case changes and caseless
 * comparison share the fixed character ranges at the top, which do not depend on the locale.
 */
#include "platform/text/CString.h"

#include "platform/text/Utf.h"

#include <algorithm>

namespace vn::text {

// Maps one code unit to one code unit, so the length of a string never changes. Letters without a
// single-unit capital in these ranges, such as 0xDF, come back unchanged.
char16_t ToUpper(char16_t c)
{
    if (c < 0x80) return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
    // 0xF7 is the division sign, which sits among the letters.
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return char16_t(c - 32);
    // The capital of 0xFF lies outside Latin-1, so the distance of 32 does not apply.
    if (c == 0xFF) return 0x178;
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F) {
        // Latin Extended-A: pairs, even = upper, except 0x139-0x148 and 0x179-0x17E (odd = upper).
        const bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        // The parity of the pairs flips inside the block: 0x101 is lower and gives 0x100, while
        // 0x13A is lower and gives 0x139.
        const bool isLower = oddUpper ? (c % 2 == 0) : (c % 2 == 1);
        return isLower ? char16_t(c - 1) : c;
    }
    // 0x3C2, the final sigma, is left alone because 0x3A2, the position 32 below it, holds no
    // letter.
    if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return char16_t(c - 32);  // Greek
    if (c >= 0x430 && c <= 0x44F) return char16_t(c - 32);                // Cyrillic
    if (c >= 0x450 && c <= 0x45F) return char16_t(c - 80);
    return c;
}

char16_t ToLower(char16_t c)
{
    if (c < 0x80) return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return char16_t(c + 32);
    // Has to come before the Latin Extended-A test, which would treat 0x178 as an even capital and
    // return 0x179.
    if (c == 0x178) return 0xFF;
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F) {
        const bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        const bool isUpper = oddUpper ? (c % 2 == 1) : (c % 2 == 0);
        return isUpper ? char16_t(c + 1) : c;
    }
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return char16_t(c + 32);
    if (c >= 0x410 && c <= 0x42F) return char16_t(c + 32);
    if (c >= 0x400 && c <= 0x40F) return char16_t(c + 80);
    return c;
}

bool IsSpace(char16_t c)
{
    // Covers the blank and the range from tab to carriage return; a no-break space does not count.
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

}  // namespace vn::text

namespace {

std::u16string_view Safe(const char16_t* s)
{
    return s ? std::u16string_view(s) : std::u16string_view();
}

std::size_t Clamp(int value, std::size_t size)
{
    // Negative values are handled before the cast, which would turn them into huge sizes.
    if (value <= 0) return 0;
    return std::min(static_cast<std::size_t>(value), size);
}

}  // namespace

CString::CString(const char16_t* text, int length)
{
    // Copies exactly length units and does not stop at a zero, so the caller must have that many
    // readable.
    if (text && length > 0) m_str.assign(text, static_cast<std::size_t>(length));
}

CString::CString(char16_t ch, int repeat)
{
    if (repeat > 0) m_str.assign(static_cast<std::size_t>(repeat), ch);
}

CString::CString(const char* utf8) : m_str(vn::text::Utf8ToUtf16(utf8 ? std::string_view(utf8) : std::string_view())) {}

CString::CString(std::string_view utf8) : m_str(vn::text::Utf8ToUtf16(utf8)) {}

CString CString::FromUtf8(std::string_view utf8)
{
    return CString(utf8);
}

CString& CString::operator=(const char16_t* text)
{
    m_str = Safe(text);
    return *this;
}

CString& CString::operator=(char16_t ch)
{
    m_str.assign(1, ch);
    return *this;
}

CString& CString::operator=(std::u16string_view text)
{
    m_str = text;
    return *this;
}

char16_t CString::GetAt(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_str.size()) return 0;
    return m_str[static_cast<std::size_t>(index)];
}

void CString::SetAt(int index, char16_t ch)
{
    if (index >= 0 && static_cast<std::size_t>(index) < m_str.size()) m_str[static_cast<std::size_t>(index)] = ch;
}

std::string CString::ToUtf8() const
{
    return vn::text::Utf16ToUtf8(m_str);
}

char16_t* CString::GetBuffer(int minLength)
{
    // Grows the string with zeros but never shortens it. Until ReleaseBuffer runs, the padding
    // counts as text: after GetBuffer(260) on a text of 3 units the length is 260.
    if (minLength > 0 && static_cast<std::size_t>(minLength) > m_str.size())
        m_str.resize(static_cast<std::size_t>(minLength), u'\0');
    return m_str.data();
}

char16_t* CString::GetBufferSetLength(int length)
{
    m_str.resize(static_cast<std::size_t>(std::max(length, 0)), u'\0');
    return m_str.data();
}

void CString::ReleaseBuffer(int newLength)
{
    // A negative length means the text ends at the first zero; without one the length stays as it
    // is.
    if (newLength < 0) {
        const std::size_t zero = m_str.find(u'\0');
        if (zero != std::u16string::npos) m_str.resize(zero);
    } else {
        // Can only shorten; a length beyond the buffer is cut to its size.
        m_str.resize(std::min(static_cast<std::size_t>(newLength), m_str.size()));
    }
}

CString CString::Left(int count) const
{
    return CString(m_str.substr(0, Clamp(count, m_str.size())));
}

CString CString::Right(int count) const
{
    const std::size_t n = Clamp(count, m_str.size());
    return CString(m_str.substr(m_str.size() - n));
}

CString CString::Mid(int first) const
{
    const std::size_t start = Clamp(first, m_str.size());
    return CString(m_str.substr(start));
}

CString CString::Mid(int first, int count) const
{
    const std::size_t start = Clamp(first, m_str.size());
    // The count is limited to what remains after start. A negative first becomes 0 without
    // reducing the count, so Mid(-2, 3) of "hello" is "hel".
    return CString(m_str.substr(start, Clamp(count, m_str.size() - start)));
}

CString CString::SpanIncluding(const char16_t* set) const
{
    const std::size_t n = m_str.find_first_not_of(Safe(set));
    // If no other character occurs, n is npos and substr returns the whole text.
    return CString(m_str.substr(0, n));
}

CString CString::SpanExcluding(const char16_t* set) const
{
    const std::size_t n = m_str.find_first_of(Safe(set));
    return CString(m_str.substr(0, n));
}

// Returns the next token and moves start behind the delimiter that ended it. On "a,,b" with ","
// the calls give "a" with start 2, then "b" with start 4, then an empty string with start -1. Runs
// of delimiters are skipped, so a token is never empty and a loop can end on start being -1.
CString CString::Tokenize(const char16_t* delimiters, int& start) const
{
    const std::u16string_view set = Safe(delimiters);
    if (start < 0 || static_cast<std::size_t>(start) >= m_str.size()) {
        start = -1;
        return CString();
    }
    const std::size_t from = m_str.find_first_not_of(set, static_cast<std::size_t>(start));
    if (from == std::u16string::npos) {
        start = -1;
        return CString();
    }
    std::size_t to = m_str.find_first_of(set, from);
    if (to == std::u16string::npos) to = m_str.size();
    // Limited to the length, so a last token without a delimiter leaves start at the end and the
    // following call reports -1.
    start = static_cast<int>(std::min(to + 1, m_str.size()));
    return CString(m_str.substr(from, to - from));
}

int CString::Find(char16_t ch, int start) const
{
    if (start < 0 || static_cast<std::size_t>(start) > m_str.size()) return -1;
    const std::size_t at = m_str.find(ch, static_cast<std::size_t>(start));
    return at == std::u16string::npos ? -1 : static_cast<int>(at);
}

int CString::Find(const char16_t* sub, int start) const
{
    // A start equal to the length is allowed; an empty sub is found right at start.
    if (!sub || start < 0 || static_cast<std::size_t>(start) > m_str.size()) return -1;
    const std::size_t at = m_str.find(sub, static_cast<std::size_t>(start));
    return at == std::u16string::npos ? -1 : static_cast<int>(at);
}

int CString::ReverseFind(char16_t ch) const
{
    const std::size_t at = m_str.rfind(ch);
    return at == std::u16string::npos ? -1 : static_cast<int>(at);
}

int CString::FindOneOf(const char16_t* set) const
{
    const std::size_t at = m_str.find_first_of(Safe(set));
    return at == std::u16string::npos ? -1 : static_cast<int>(at);
}

CString& CString::MakeUpper()
{
    std::transform(m_str.begin(), m_str.end(), m_str.begin(), vn::text::ToUpper);
    return *this;
}

CString& CString::MakeLower()
{
    std::transform(m_str.begin(), m_str.end(), m_str.begin(), vn::text::ToLower);
    return *this;
}

CString& CString::MakeReverse()
{
    std::reverse(m_str.begin(), m_str.end());
    return *this;
}

CString& CString::TrimLeft()
{
    const auto it = std::find_if_not(m_str.begin(), m_str.end(), vn::text::IsSpace);
    m_str.erase(m_str.begin(), it);
    return *this;
}

CString& CString::TrimRight()
{
    const auto it = std::find_if_not(m_str.rbegin(), m_str.rend(), vn::text::IsSpace);
    // base() points just behind the last character kept; if all are spaces it is the beginning and
    // everything goes.
    m_str.erase(it.base(), m_str.end());
    return *this;
}

CString& CString::TrimLeft(const char16_t* set)
{
    // When every character belongs to the set the search gives npos, which min turns into the full
    // length.
    m_str.erase(0, std::min(m_str.find_first_not_of(Safe(set)), m_str.size()));
    return *this;
}

CString& CString::TrimRight(const char16_t* set)
{
    const std::size_t last = m_str.find_last_not_of(Safe(set));
    m_str.erase(last == std::u16string::npos ? 0 : last + 1);
    return *this;
}

CString& CString::TrimLeft(char16_t ch)
{
    const char16_t set[2] = {ch, 0};
    // A zero character would form an empty set, so the call is left without effect.
    return ch ? TrimLeft(set) : *this;
}

CString& CString::TrimRight(char16_t ch)
{
    const char16_t set[2] = {ch, 0};
    return ch ? TrimRight(set) : *this;
}

CString& CString::Trim()
{
    return TrimRight().TrimLeft();
}
CString& CString::Trim(char16_t ch)
{
    return TrimRight(ch).TrimLeft(ch);
}
CString& CString::Trim(const char16_t* set)
{
    return TrimRight(set).TrimLeft(set);
}

int CString::Replace(char16_t oldCh, char16_t newCh)
{
    int count = 0;
    for (char16_t& c : m_str) {
        if (c == oldCh) {
            c = newCh;
            ++count;
        }
    }
    return count;
}

int CString::Replace(const char16_t* oldText, const char16_t* newText)
{
    const std::u16string_view from = Safe(oldText);
    const std::u16string_view to = Safe(newText);
    // An empty pattern would match at the same position forever.
    if (from.empty()) return 0;
    // The result is built apart from m_str, so inserted text is not searched again, and newText
    // may point into this string. Matches do not overlap: replacing "aa" by "b" in "aaa" gives
    // "ba" and a count of 1.
    std::u16string out;
    int count = 0;
    std::size_t pos = 0;
    for (;;) {
        const std::size_t at = m_str.find(from, pos);
        if (at == std::u16string::npos) break;
        out.append(m_str, pos, at - pos);
        out += to;
        pos = at + from.size();
        ++count;
    }
    if (count) {
        out.append(m_str, pos, std::u16string::npos);
        m_str = std::move(out);
    }
    return count;
}

int CString::Remove(char16_t ch)
{
    // std::remove only moves the kept characters forward; the erase below cuts off the leftover
    // tail.
    const auto it = std::remove(m_str.begin(), m_str.end(), ch);
    const int count = static_cast<int>(m_str.end() - it);
    m_str.erase(it, m_str.end());
    return count;
}

int CString::Insert(int index, char16_t ch)
{
    // A negative index inserts at the front, one past the end appends.
    m_str.insert(Clamp(index, m_str.size()), 1, ch);
    return GetLength();
}

int CString::Insert(int index, const char16_t* text)
{
    m_str.insert(Clamp(index, m_str.size()), Safe(text));
    return GetLength();
}

int CString::Delete(int index, int count)
{
    const std::size_t start = Clamp(index, m_str.size());
    // Deleting 10 units from index 3 of "hello" removes the last two and returns 3.
    m_str.erase(start, Clamp(count, m_str.size() - start));
    return GetLength();
}

int CString::Compare(const char16_t* text) const
{
    const int c = view().compare(Safe(text));
    // Reduces the result, whose size is unspecified, to -1, 0 or 1.
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

int CString::CompareNoCase(const char16_t* text) const
{
    const std::u16string_view other = Safe(text);
    const std::size_t n = std::min(m_str.size(), other.size());
    for (std::size_t i = 0; i < n; ++i) {
        // Folding to lower case affects the order too: "A" sorts after "_" here, but before it in
        // Compare.
        const char16_t a = vn::text::ToLower(m_str[i]);
        const char16_t b = vn::text::ToLower(other[i]);
        if (a != b) return a < b ? -1 : 1;
    }
    // Reached when the common part is equal, so the shorter text comes first: "ABC" against "abcd"
    // gives -1.
    return m_str.size() < other.size() ? -1 : m_str.size() > other.size() ? 1 : 0;
}
