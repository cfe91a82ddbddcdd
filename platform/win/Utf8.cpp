#include "platform/win/Utf8.h"

#include "platform/text/Utf.h"

namespace vn::win {
std::string Utf16ToUtf8(std::u16string_view text) { return vn::text::Utf16ToUtf8(text); }

std::size_t Utf16ToUtf8Into(std::u16string_view text, char* out, std::size_t capacity) noexcept {
    if (capacity == 0) return 0;
    std::size_t used = 0;
    char buf[4];
    for (std::size_t i = 0; i < text.size();) {
        int n = vn::text::EncodeUtf8(vn::text::NextCodePoint(text, i), buf);
        if (used + static_cast<std::size_t>(n) + 1 > capacity) break;
        for (int k = 0; k < n; ++k) out[used++] = buf[k];
    }
    out[used] = '\0';
    return used;
}

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        unsigned char b = s[i];
        char32_t c;
        int extra;
        char32_t min;
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        } else if ((b & 0xE0) == 0xC0) {
            c = b & 0x1F; extra = 1; min = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            c = b & 0x0F; extra = 2; min = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            c = b & 0x07; extra = 3; min = 0x10000;
        } else {
            out.push_back(vn::text::kReplacementChar);
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        bool ok = true;
        for (int k = 0; k < extra; ++k, ++j) {
            if (j >= n || (s[j] & 0xC0) != 0x80) { ok = false; break; }
            c = (c << 6) | (s[j] & 0x3F);
        }
        if (!ok || c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            out.push_back(vn::text::kReplacementChar);
            i = ok ? j : i + 1;
            continue;
        }
        i = j;
        if (c >= 0x10000) {
            c -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
    }
    return out;
}

}  // namespace vn::win
