/*
 * Moves text between the engine's UTF-16 and a library's narrow or wide text. The Read functions
 * bound a foreign pointer and return a view into the library's own memory, so the view lives no
 * longer than that memory. ToNarrow and ToWide convert one character at a time into a caller's
 * string, while the Copy functions fill a fixed buffer. NextUtf8 serves both ToWide and the UTF-8
 * CopyNarrow, so a change in how it advances affects both.
 */
#include "registry/PluginText.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/text/CodePage1252.h"
#include "platform/text/Utf.h"

namespace plugin_text {

namespace {

// The 1252 byte of a character, or '?' outside the code page.
char To1252(char32_t c) noexcept
{
    // These ranges have the same numbers in both sets; only bytes 0x80 to 0x9F need the search
    // below, where U+20AC is found at 0x80.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    for (unsigned b = 0x80; b < 0xA0; ++b)
        if (vn::text::Cp1252ToUnicode(static_cast<unsigned char>(b)) == c) return static_cast<char>(b);
    return '?';
}

// Decodes one UTF-8 character at text[i], advancing i; malformed sequences
// read as U+FFFD, one byte at a time.
char32_t NextUtf8(std::string_view text, std::size_t& i) noexcept
{
    const auto lead = static_cast<unsigned char>(text[i++]);
    if (lead < 0x80) return lead;
    int extra = 0;
    char32_t cp = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        cp = lead & 0x1F;
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        cp = lead & 0x0F;
        minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        cp = lead & 0x07;
        minimum = 0x10000;
    } else {
        return vn::text::kReplacementChar;
    }
    // A sequence cut off by the end of the text uses up its lead byte only, and nothing past the
    // view is read.
    if (i + static_cast<std::size_t>(extra) > text.size()) return vn::text::kReplacementChar;
    for (int k = 0; k < extra; ++k) {
        const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
        if ((next & 0xC0) != 0x80) return vn::text::kReplacementChar;
        // Each following byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
        cp = cp << 6 | (next & 0x3F);
    }
    // The advance comes before the value check, so an overlong form, a surrogate or a value above
    // 0x10FFFF uses up all its bytes: C0 80 gives one U+FFFD, not two.
    i += static_cast<std::size_t>(extra);
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return vn::text::kReplacementChar;
    return cp;
}

}  // namespace

std::string_view ReadNarrow(const char* text, std::size_t max) noexcept
{
    if (!text) return {};
    const void* end = std::memchr(text, 0, max);
    // Without a terminator in the first max bytes the view is exactly max long, which may end
    // inside a UTF-8 character.
    return std::string_view(text, end ? static_cast<std::size_t>(static_cast<const char*>(end) - text) : max);
}

std::u16string_view ReadWide(const char16_t* text, std::size_t max) noexcept
{
    if (!text) return {};
    std::size_t n = 0;
    while (n < max && text[n]) ++n;
    return std::u16string_view(text, n);
}

void ToNarrow(std::u16string_view text, bool cp1252, std::string& out)
{
    out.clear();
    for (std::size_t i = 0; i < text.size();) {
        const char32_t cp = vn::text::NextCodePoint(text, i);
        if (cp1252) {
            out.push_back(To1252(cp));
            continue;
        }
        std::array<char, 4> bytes{};
        const int n = vn::text::EncodeUtf8(cp, bytes.data());
        out.append(bytes.data(), static_cast<std::size_t>(n));
    }
}

void ToWide(std::string_view text, bool cp1252, std::u16string& out)
{
    out.clear();
    for (std::size_t i = 0; i < text.size();) {
        if (cp1252) {
            out.push_back(vn::text::Cp1252ToUnicode(static_cast<unsigned char>(text[i++])));
            continue;
        }
        const char32_t cp = NextUtf8(text, i);
        if (cp < 0x10000) {
            out.push_back(static_cast<char16_t>(cp));
        } else {
            // A surrogate pair carries the value less 0x10000 in two halves of ten bits: U+1F600
            // leaves 0xF600 and becomes D83D DE00.
            out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        }
    }
}

void CopyNarrow(std::u16string_view text, char* buffer, std::size_t bytes) noexcept
{
    if (!buffer || bytes == 0) return;
    std::size_t used = 0;
    for (std::size_t i = 0; i < text.size();) {
        std::array<char, 4> encoded{};
        const auto n = static_cast<std::size_t>(vn::text::EncodeUtf8(vn::text::NextCodePoint(text, i), encoded.data()));
        // The 1 keeps room for the terminator. Stopping at the first character that does not fit
        // keeps the result a prefix: "a€b" in 4 bytes gives "a", since 1 + 3 + 1 is over 4.
        if (used + n + 1 > bytes) break;
        std::memcpy(buffer + used, encoded.data(), n);
        used += n;
    }
    buffer[used] = '\0';
}

void CopyNarrow(std::string_view utf8, char* buffer, std::size_t bytes) noexcept
{
    if (!buffer || bytes == 0) return;
    std::size_t used = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t start = i;
        (void)NextUtf8(utf8, i);
        if (i - start + used + 1 > bytes) break;
        // The source bytes are copied as they are; the decoder only finds where a character ends,
        // so malformed bytes pass through unchanged.
        std::memcpy(buffer + used, utf8.data() + start, i - start);
        used += i - start;
    }
    buffer[used] = '\0';
}

void CopyWide(std::u16string_view text, char16_t* buffer, std::size_t units) noexcept
{
    if (!buffer || units == 0) return;
    // One unit is held back for the terminator before the cut point is sought.
    const std::size_t n = vn::text::Utf16CutPoint(text, std::min(text.size(), units - 1));
    std::memcpy(buffer, text.data(), n * sizeof(char16_t));
    buffer[n] = u'\0';
}

}  // namespace plugin_text
