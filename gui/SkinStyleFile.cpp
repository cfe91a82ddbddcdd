/*
 * Parses a style file into a list of text styles. The reader loads the whole file and cuts it at
 * line feeds; each line is split into tokens, and its key then either appends a style or changes
 * the last one. Line order therefore matters: a setting belongs to the category most recently
 * opened. An exception for a missing value passes through the reader, so no styles are returned
 * from such a file.
 */
#include "gui/SkinStyleFile.h"

#include <algorithm>

#include "document/NumberConversion.h"
#include "platform/text/Utf.h"
#include "platform/win/Files.h"

namespace {

// Style colours of a new category.
constexpr int32_t kCategoryColour = 0xffffff;
// With the limit below, weights up to 300 are light, 551 and more are bold, and 400 sets neither
// bit.
constexpr int kLightBelow = 301;
constexpr int kBoldAbove = 550;

bool IsSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f';
}

bool IsDivider(char16_t c)
{
    // A tab is trimmed from the ends of a token but does not end one.
    return c == u' ' || c == u',';
}

bool IsQuote(char16_t c)
{
    return c == u'"' || c == u'\'';
}

std::u16string_view Trim(std::u16string_view s)
{
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

std::u16string_view TrimFront(std::u16string_view s)
{
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    return s;
}

std::size_t FindDivider(std::u16string_view s, std::size_t from)
{
    for (std::size_t i = from; i < s.size(); ++i)
        if (IsDivider(s[i])) return i;
    return std::u16string_view::npos;
}

char16_t Lower(char16_t c)
{
    // Folds ASCII letters only; other characters pass unchanged.
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

int Decimal(const std::u16string& value)
{
    return StringToInt(CString(value), 10);
}

// "#" and hexadecimal digits, else decimal; taken as a Windows colour value.
int32_t Colour(const std::u16string& value)
{
    // The low byte is red in a Windows colour, so "#0000FF" is red.
    if (!value.empty() && value.front() == u'#') return StringToInt(CString(value.substr(1)), 16);
    return Decimal(value);
}

[[noreturn]] void MissingValue(const std::u16string& key)
{
    throw std::invalid_argument("global.txt: \"" + vn::text::Utf16ToUtf8(key) + "\" without a value");
}

}  // namespace

std::vector<std::u16string> SplitStyleLine(std::u16string_view line)
{
    std::vector<std::u16string> tokens;
    std::u16string_view rest = line;
    while (!rest.empty()) {
        std::size_t end = 0;
        // The search for a divider starts at the closing quote, so those inside do not count: in
        // "Courier New", Arial the quote closes at 12 and the comma at 13 ends the token. Without
        // a closing quote the first divider ends it.
        if (IsQuote(rest.front())) {
            const std::size_t close = rest.find(rest.front(), 1);
            end = FindDivider(rest, close == std::u16string_view::npos ? 1 : close);
        } else {
            end = FindDivider(rest, 0);
        }
        std::u16string_view token = Trim(rest.substr(0, end));
        rest = end == std::u16string_view::npos ? std::u16string_view() : TrimFront(rest.substr(end + 1));
        // Tested before quotes are stripped, so a quoted semicolon is kept as text, as is one in
        // the middle of a token.
        if (!token.empty() && token.front() == u';') break;
        if (!token.empty() && IsQuote(token.front())) {
            token.remove_prefix(1);
            if (!token.empty() && IsQuote(token.back())) token.remove_suffix(1);
        }
        // Two commas in a row or an empty pair of quotes leave nothing here, so a key followed
        // only by "" counts as having no value.
        if (!token.empty()) tokens.emplace_back(token);
    }
    return tokens;
}

void ApplyStyleLine(std::u16string_view line, const std::vector<std::u16string>& installed,
                    std::vector<std::unique_ptr<SkinFontInfo>>& styles, SkinFontInfo& scratch)
{
    const std::vector<std::u16string> tokens = SplitStyleLine(line);
    if (tokens.empty()) return;
    const std::u16string& key = tokens.front();
    const bool has_value = tokens.size() > 1;
    SkinFontInfo& style = styles.empty() ? scratch : *styles.back();
    if (key == u"FONT_CATEGORY") {
        // A category without a name is ignored, and the previous style stays current.
        if (!has_value) return;
        std::u16string name = tokens[1];
        std::transform(name.begin(), name.end(), name.begin(), Lower);
        styles.push_back(std::make_unique<SkinFontInfo>(CString(name), CString(u"Arial"), 12, kCategoryColour));
        return;
    }
    if (key == u"font-family") {
        // The line's order decides, not that of the installed list: "Foo, Arial" gives Arial when
        // Foo is not installed. With no match the family stays as it was.
        for (std::size_t i = 1; i < tokens.size(); ++i) {
            for (const std::u16string& family : installed) {
                if (CString(family).CompareNoCase(CString(tokens[i])) != 0) continue;
                style.family = CString(family);
                return;
            }
        }
        return;
    }
    static const std::u16string_view kValueKeys[] = {u"font-size",  u"font-color",      u"background-color",
                                                     u"text-align", u"text-decoration", u"font-style",
                                                     u"font-weight"};
    // Unknown keys leave before the value check, so they never raise, even when they stand alone.
    if (std::find(std::begin(kValueKeys), std::end(kValueKeys), key) == std::end(kValueKeys)) return;
    if (!has_value) MissingValue(key);
    const std::u16string& value = tokens[1];
    // Tokens are never empty, so there is a first character. Words are judged by it alone: "r",
    // "Right" and "RIGHT" are the same.
    const char16_t first = Lower(value.front());
    if (key == u"font-size") {
        style.size = Decimal(value);
    } else if (key == u"font-color") {
        style.colour = Colour(value);
    } else if (key == u"background-color") {
        style.backgroundColour = Colour(value);
        style.styleBits &= ~kStyleTransparent;
    } else if (key == u"text-align") {
        // Bits are only added here: "left" matches neither letter and leaves the alignment as it
        // stands.
        if (first == u'r') style.styleBits |= kStyleRight;
        if (first == u'c') style.styleBits |= kStyleCentred;
    } else if (key == u"text-decoration") {
        if (first == u'u') style.styleBits |= kStyleUnderline;
    } else if (key == u"font-style") {
        if (first == u'i') style.styleBits |= kStyleItalic;
    } else if (key == u"font-weight") {
        if (first == u'b') {
            style.styleBits |= kStyleBold;
        } else if (first == u'l') {
            style.styleBits |= kStyleLight;
        } else {
            const int weight = Decimal(value);
            // Zero changes nothing; without this test it would fall below the light limit.
            if (weight == 0) return;
            if (weight < kLightBelow) style.styleBits |= kStyleLight;
            if (weight > kBoldAbove) style.styleBits |= kStyleBold;
        }
    }
}

std::vector<std::unique_ptr<SkinFontInfo>> ReadSkinStyleFile(const std::filesystem::path& file,
                                                             const std::vector<std::u16string>& installed)
{
    std::vector<std::unique_ptr<SkinFontInfo>> styles;
    const auto bytes = vn::win::ReadWholeFile(file);
    if (!bytes) return styles;
    const std::u16string text =
        vn::text::Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    SkinFontInfo scratch;
    std::u16string_view rest = text;
    while (!rest.empty()) {
        // A carriage return before the line feed stays in the line and is trimmed off with the
        // token's blanks.
        const std::size_t end = rest.find(u'\n');
        ApplyStyleLine(rest.substr(0, end), installed, styles, scratch);
        // The last line may lack a line feed and has been applied by now. Going on would add 1 to
        // npos, which wraps to 0, and the loop would never end.
        if (end == std::u16string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return styles;
}
