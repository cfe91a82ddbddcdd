/*
 * Hands whole-string conversions to vn::text, and fills a fixed buffer itself, one code point at a
 * time.
 */
#include "platform/win/Utf8.h"

#include "platform/text/Utf.h"

namespace vn::win {
std::string Utf16ToUtf8(std::u16string_view text)
{
    return vn::text::Utf16ToUtf8(text);
}

std::size_t Utf16ToUtf8Into(std::u16string_view text, char* out, std::size_t capacity) noexcept
{
    if (capacity == 0) return 0;
    std::size_t used = 0;
    char buf[4];
    for (std::size_t i = 0; i < text.size();) {
        int n = vn::text::EncodeUtf8(vn::text::NextCodePoint(text, i), buf);
        // The extra 1 keeps room for the terminator: with capacity 3, "aé" stops after "a", since
        // 1 + 2 + 1 is 4.
        if (used + static_cast<std::size_t>(n) + 1 > capacity) break;
        for (int k = 0; k < n; ++k) out[used++] = buf[k];
    }
    out[used] = '\0';
    return used;
}

std::u16string Utf8ToUtf16(std::string_view text)
{
    return vn::text::Utf8ToUtf16(text);
}

}  // namespace vn::win
