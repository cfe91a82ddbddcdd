#pragma once
// CString: a UTF-16 text value with the operations of the original platform's
// string class. Indices and lengths count UTF-16 units. Out-of-range indices
// are clamped (Left/Mid/Right/Delete/Insert) or answer 0 (GetAt), never
// undefined behaviour. Narrow text is UTF-8 (the "ANSI" code page here).
// A value type: any thread, one thread per object.

#include "platform/text/TextFormat.h"

#include <compare>
#include <concepts>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

class CString {
public:
    CString() = default;
    CString(const char16_t* text) : m_str(text ? text : u"") {}
    CString(const char16_t* text, int length);
    CString(char16_t ch, int repeat = 1);
    CString(std::u16string text) : m_str(std::move(text)) {}
    CString(std::u16string_view text) : m_str(text) {}
    // Narrow text in UTF-8 (the narrow code page of this platform).
    explicit CString(const char* utf8);
    explicit CString(std::string_view utf8);
    static CString FromUtf8(std::string_view utf8);

    CString& operator=(const char16_t* text);
    CString& operator=(char16_t ch);
    CString& operator=(std::u16string_view text);

    // Size and access.
    int GetLength() const { return static_cast<int>(m_str.size()); }
    bool IsEmpty() const { return m_str.empty(); }
    void Empty() { m_str.clear(); }
    char16_t GetAt(int index) const;     // 0 outside the text
    void SetAt(int index, char16_t ch);  // ignored outside the text
    template <std::integral I>
    char16_t operator[](I index) const
    {
        return GetAt(static_cast<int>(index));
    }
    const char16_t* GetString() const { return m_str.c_str(); }
    operator const char16_t*() const { return m_str.c_str(); }
    std::u16string_view view() const { return m_str; }
    const std::u16string& str() const { return m_str; }
    std::string ToUtf8() const;

    // Raw buffer: GetBuffer(min) gives at least min units plus a terminator;
    // ReleaseBuffer(-1) ends the text at the first zero unit.
    char16_t* GetBuffer(int minLength = 0);
    char16_t* GetBufferSetLength(int length);
    void ReleaseBuffer(int newLength = -1);

    // Pieces (clamped to the text).
    CString Left(int count) const;
    CString Right(int count) const;
    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    CString SpanIncluding(const char16_t* set) const;
    CString SpanExcluding(const char16_t* set) const;
    // Next token after position start (updated; -1 at the end), or empty.
    CString Tokenize(const char16_t* delimiters, int& start) const;

    // Search: index of the first match at or after start, -1 when none.
    int Find(char16_t ch, int start = 0) const;
    int Find(const char16_t* sub, int start = 0) const;
    int ReverseFind(char16_t ch) const;
    int FindOneOf(const char16_t* set) const;

    // Changes in place; each answers *this (or a count where noted).
    CString& MakeUpper();
    CString& MakeLower();
    CString& MakeReverse();
    CString& Trim();
    CString& Trim(char16_t ch);
    CString& Trim(const char16_t* set);
    CString& TrimLeft();
    CString& TrimLeft(char16_t ch);
    CString& TrimLeft(const char16_t* set);
    CString& TrimRight();
    CString& TrimRight(char16_t ch);
    CString& TrimRight(const char16_t* set);
    int Replace(char16_t oldCh, char16_t newCh);                    // number replaced
    int Replace(const char16_t* oldText, const char16_t* newText);  // number replaced
    int Remove(char16_t ch);                                        // number removed
    int Insert(int index, char16_t ch);                             // new length
    int Insert(int index, const char16_t* text);                    // new length
    int Delete(int index, int count = 1);                           // new length
    void Append(const char16_t* text)
    {
        if (text) m_str += text;
    }
    void Append(const CString& text) { m_str += text.m_str; }
    void AppendChar(char16_t ch) { m_str.push_back(ch); }

    // Comparison: ordinal by UTF-16 unit; NoCase folds as MakeLower does.
    int Compare(const char16_t* text) const;
    int CompareNoCase(const char16_t* text) const;
    int Collate(const char16_t* text) const { return Compare(text); }
    int CollateNoCase(const char16_t* text) const { return CompareNoCase(text); }

    // printf-style formatting (see TextFormat.h); %s takes wide or narrow text.
    template <class... Args>
    void Format(const char16_t* format, const Args&... args)
    {
        m_str = vn::text::FormatText(format ? format : u"", {vn::text::FormatArg(args)...});
    }
    template <class... Args>
    void AppendFormat(const char16_t* format, const Args&... args)
    {
        m_str += vn::text::FormatText(format ? format : u"", {vn::text::FormatArg(args)...});
    }

    CString& operator+=(const CString& text)
    {
        m_str += text.m_str;
        return *this;
    }
    CString& operator+=(const char16_t* text)
    {
        Append(text);
        return *this;
    }
    CString& operator+=(char16_t ch)
    {
        m_str.push_back(ch);
        return *this;
    }
    CString& operator+=(std::u16string_view text)
    {
        m_str += text;
        return *this;
    }

    friend CString operator+(const CString& a, const CString& b) { return CString(a.m_str + b.m_str); }
    friend CString operator+(const CString& a, const char16_t* b)
    {
        CString r(a);
        r += b;
        return r;
    }
    friend CString operator+(const char16_t* a, const CString& b)
    {
        CString r(a);
        r += b;
        return r;
    }
    friend CString operator+(const CString& a, char16_t b)
    {
        CString r(a);
        r += b;
        return r;
    }
    friend CString operator+(char16_t a, const CString& b)
    {
        CString r(a);
        r += b;
        return r;
    }

    friend bool operator==(const CString& a, const CString& b) { return a.m_str == b.m_str; }
    friend bool operator==(const CString& a, const char16_t* b) { return a.view() == std::u16string_view(b ? b : u""); }
    friend std::strong_ordering operator<=>(const CString& a, const CString& b) { return a.m_str <=> b.m_str; }
    friend std::strong_ordering operator<=>(const CString& a, const char16_t* b)
    {
        return a.view() <=> std::u16string_view(b ? b : u"");
    }

private:
    std::u16string m_str;
};

template <>
struct std::hash<CString> {
    std::size_t operator()(const CString& s) const noexcept { return std::hash<std::u16string_view>()(s.view()); }
};

namespace vn::text {
// Case mapping used by CString: ASCII and Latin-1 letters plus the other
// letters of the first Unicode block pairs that map one to one; independent
// of the process locale.
char16_t ToUpper(char16_t c);
char16_t ToLower(char16_t c);
bool IsSpace(char16_t c);  // the C "isspace" set
}  // namespace vn::text
