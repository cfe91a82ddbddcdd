/*
 * Checks the conversion of UTF-16 into a caller's buffer: it keeps whole characters, ends with a
 * zero byte and returns the bytes used without it. The second test holds it against the allocating
 * form.
 */
#include "platform/win/Utf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

namespace {

TEST(Utf8Into, CutsWholeCharactersAndTerminates)
{
    const struct {
        std::u16string text;
        std::size_t capacity;
        std::string written;
    } cases[] = {
        {u"abc", 4, "abc"},
        {u"abc", 3, "ab"},
        {u"abc", 1, ""},
        {u"a\u00E4", 3, "a"},  // the two-byte character does not fit
        {u"a\u00E4", 4, "a\xC3\xA4"},
        {u"\U0001F3B5x", 4, ""},  // a pair is one four-byte character
        {u"\U0001F3B5x", 6, "\xF0\x9F\x8E\xB5x"},
        {std::u16string(1, char16_t(0xD800)) + u"x", 8, "\xEF\xBF\xBDx"},  // lone surrogate
        {std::u16string(1, char16_t(0xDC00)), 8, "\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        char out[16];
        // Filled with a known letter, so a zero found after the text was put there by the call.
        std::fill(std::begin(out), std::end(out), 'z');
        const std::size_t used = vn::win::Utf16ToUtf8Into(c.text, out, c.capacity);
        EXPECT_EQ(std::string(out, used), c.written) << c.capacity;
        EXPECT_EQ(out[used], '\0');
    }
    char untouched = 'z';
    // With no capacity there is no room even for the terminator, so nothing may be written.
    EXPECT_EQ(vn::win::Utf16ToUtf8Into(u"abc", &untouched, 0), 0u);
    EXPECT_EQ(untouched, 'z');
}

TEST(Utf8Into, AgreesWithTheAllocatingForm)
{
    // Covers characters of one to four bytes and a lone high surrogate at the end: 1 + 2 + 3 + 4 +
    // 3 = 13 bytes, so nothing is cut.
    const std::u16string text = u"x\u00E4\u20AC\U0001F3B5" + std::u16string(1, char16_t(0xDBFF));
    char out[32];
    const std::size_t used = vn::win::Utf16ToUtf8Into(text, out, sizeof out);
    EXPECT_EQ(std::string(out, used), vn::win::Utf16ToUtf8(text));
}

}  // namespace
