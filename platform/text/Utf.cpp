/*
 * Converts between UTF-8 and UTF-16 and finds cut positions that keep surrogate pairs whole.
 * Utf8ToUtf16 validates and decodes the bytes itself and hands finished code points to
 * AppendUtf16. The way back is a loop of NextCodePoint, which replaces lone surrogates, followed
 * by EncodeUtf8, so that loop never asks the encoder for half a pair. Nothing is kept between
 * calls; the read position lives in an index held by the caller.
 */
#include "platform/text/Utf.h"

namespace vn::text {
namespace {

void AppendUtf16(std::u16string& out, char32_t cp)
{
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
    } else {
        // Taking off 0x10000 leaves 20 bits, split ten and ten: U+1F600 leaves 0xF600, which gives
        // 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
}

// Bytes of the UTF-8 form of one code point.
std::size_t Utf8Length(char32_t cp)
{
    return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
}

void AppendUtf8(std::string& out, char32_t cp)
{
    char bytes[4];
    out.append(bytes, static_cast<std::size_t>(EncodeUtf8(cp, bytes)));
}

}  // namespace

char32_t NextCodePoint(std::u16string_view utf16, std::size_t& i) noexcept
{
    const char16_t c = utf16[i++];
    if (IsHighSurrogate(c)) {
        // The second unit is consumed only when it completes the pair. Otherwise it stays for the
        // next call, so 0xD83D followed by 'A' reads as U+FFFD and then 'A'.
        if (i < utf16.size() && IsLowSurrogate(utf16[i])) {
            const char16_t low = utf16[i++];
            return 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(low) - 0xDC00);
        }
        return kReplacementChar;
    }
    if (IsLowSurrogate(c)) return kReplacementChar;
    return c;
}

int EncodeUtf8(char32_t cp, char* out) noexcept
{
    if (cp < 0x80) {
        out[0] = static_cast<char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = static_cast<char>(0xC0 | (cp >> 6));
        out[1] = static_cast<char>(0x80 | (cp & 0x3F));
        return 2;
    }
    // Each trailing byte carries six bits: U+20AC gives E2, 82, AC.
    if (cp < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (cp >> 12));
        out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (cp >> 18));
    out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (cp & 0x3F));
    return 4;
}

std::u16string Utf8ToUtf16(std::string_view utf8)
{
    std::u16string out;
    // No sequence yields more UTF-16 units than it has bytes (four bytes give two units, an
    // invalid byte gives one), so this one reservation is enough.
    out.reserve(utf8.size());
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t n = utf8.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char b = s[i];
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        }
        // Expected length and the allowed range of the second byte (this
        // excludes overlong forms, surrogates and code points above U+10FFFF).
        std::size_t len = 0;
        unsigned char lo = 0x80, hi = 0xBF;
        char32_t cp = 0;
        if (b >= 0xC2 && b <= 0xDF) {
            len = 2;
            cp = b & 0x1F;
        } else if (b == 0xE0) {
            len = 3;
            cp = 0;
            lo = 0xA0;
        } else if (b >= 0xE1 && b <= 0xEC) {
            len = 3;
            cp = b & 0x0F;
        } else if (b == 0xED) {
            len = 3;
            cp = b & 0x0F;
            hi = 0x9F;
        } else if (b >= 0xEE && b <= 0xEF) {
            len = 3;
            cp = b & 0x0F;
        } else if (b == 0xF0) {
            len = 4;
            cp = 0;
            lo = 0x90;
        } else if (b >= 0xF1 && b <= 0xF3) {
            len = 4;
            cp = b & 0x07;
        } else if (b == 0xF4) {
            len = 4;
            cp = 4;
            hi = 0x8F;
        }
        // Bytes 80 to C1 and F5 to FF cannot start a character; each is replaced on its own.
        if (len == 0) {
            out.push_back(kReplacementChar);
            ++i;
            continue;
        }
        std::size_t k = 1;
        for (; k < len; ++k) {
            if (i + k >= n) break;
            const unsigned char c = s[i + k];
            // Only the second byte has the narrowed range; later ones accept 80 to BF.
            if (c < (k == 1 ? lo : 0x80) || c > (k == 1 ? hi : 0xBF)) break;
            cp = (cp << 6) | (c & 0x3F);
        }
        if (k < len) {
            out.push_back(kReplacementChar);  // maximal subpart is one U+FFFD
            // k is at least 1, so the loop always advances. The byte that broke the sequence is
            // read again as a possible start: E2 82 41 gives one U+FFFD, then 'A'.
            i += k;
            continue;
        }
        AppendUtf16(out, cp);
        i += len;
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16)
{
    std::string out;
    out.reserve(utf16.size());
    std::size_t i = 0;
    while (i < utf16.size()) AppendUtf8(out, NextCodePoint(utf16, i));
    return out;
}

std::string Utf16ToUtf8Limited(std::u16string_view utf16, std::size_t maxBytes)
{
    std::string out;
    std::size_t i = 0;
    while (i < utf16.size()) {
        std::size_t next = i;
        const char32_t cp = NextCodePoint(utf16, next);
        // Measured before anything is appended, so a character fits whole or ends the text: 'a'
        // and U+20AC with maxBytes 3 need 4 bytes, and only "a" is returned.
        if (out.size() + Utf8Length(cp) > maxBytes) break;
        AppendUtf8(out, cp);
        i = next;
    }
    return out;
}

std::size_t Utf16CutPoint(std::u16string_view text, std::size_t count)
{
    // Also keeps text[count] below within range.
    if (count >= text.size()) return text.size();
    if (count > 0 && IsHighSurrogate(text[count - 1]) && IsLowSurrogate(text[count])) return count - 1;
    return count;
}

}  // namespace vn::text
