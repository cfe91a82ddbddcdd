/*
 * Checks the conversions between UTF-8, UTF-16 and code page 1252, including what happens to
 * malformed or unmappable input. Bad input does not fail: it turns into replacement characters,
 * and the tests fix how many. The functions that limit the length are checked at positions in the
 * middle of a character, where they have to step back to its start.
 */
#include "platform/text/Utf.h"
#include "platform/text/CodePage1252.h"

#include <gtest/gtest.h>

using namespace vn::text;

namespace {

struct Utf8Case {
    const char* name;
    // The texts are string objects and not pointers, so that the embedded_zero case can hold a
    // zero in the middle.
    std::string utf8;
    std::u16string utf16;
    // GoogleTest finds this function through the argument type and prints the case name in place
    // of the raw bytes.
    friend void PrintTo(const Utf8Case& c, std::ostream* os) { *os << c.name; }
};

class Utf8Decode : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Decode, GivesUnitsWithReplacementForMalformedInput)
{
    // The number of replacements matters: the cut-off start E2 82 gives one, while ED A0 80 gives
    // three, because A0 may not follow ED and so each byte is bad by itself.
    EXPECT_EQ(Utf8ToUtf16(GetParam().utf8), GetParam().utf16);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Utf8Decode,
    ::testing::Values(Utf8Case{"empty", "", u""}, Utf8Case{"ascii", "abc", u"abc"},
                      Utf8Case{"two_byte", "\xC3\xA4", u"\u00E4"}, Utf8Case{"three_byte", "\xE2\x82\xAC", u"\u20AC"},
                      Utf8Case{"four_byte_pair", "\xF0\x9F\x8E\xB5", u"\U0001F3B5"},
                      Utf8Case{"lone_continuation",
                               "a\x80"
                               "b",
                               u"a\uFFFDb"},
                      Utf8Case{"overlong_slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
                      Utf8Case{"encoded_surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
                      Utf8Case{"truncated_three_byte", "\xE2\x82", u"\uFFFD"},
                      Utf8Case{"truncated_then_ascii", "\xE2\x82x", u"\uFFFDx"},
                      Utf8Case{"above_10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
                      Utf8Case{"invalid_lead_FF", "\xFF", u"\uFFFD"},
                      Utf8Case{"embedded_zero", std::string("a\0b", 3), std::u16string(u"a\0b", 3)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Utf16Encode, RoundTripsAndReplacesLoneSurrogates)
{
    const std::u16string text = u"K\u00E4se \u20AC \U0001F3B5";
    EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(text)), text);
    // EF BF BD is the UTF-8 form of the replacement character U+FFFD.
    EXPECT_EQ(Utf16ToUtf8(u"\xD800x"), "\xEF\xBF\xBDx");
    EXPECT_EQ(Utf16ToUtf8(u"x\xDC00"), "x\xEF\xBF\xBD");
}

TEST(Utf16Encode, LimitedCutNeverSplitsACharacter)
{
    // "a" (1 byte), "ä" (2), "€" (3), U+1F3B5 (4 bytes, a surrogate pair).
    const std::u16string text = u"a\u00E4\u20AC\U0001F3B5";
    // The characters end after 1, 3, 6 and 10 bytes. With limit 5 the third one would need 6, so
    // the result stops at 3 bytes.
    const struct {
        std::size_t limit;
        const char* expected;
    } cases[] = {
        {0, ""},
        {1, "a"},
        {2, "a"},
        {3, "a\xC3\xA4"},
        {5, "a\xC3\xA4"},
        {6, "a\xC3\xA4\xE2\x82\xAC"},
        {9, "a\xC3\xA4\xE2\x82\xAC"},
        {10, "a\xC3\xA4\xE2\x82\xAC\xF0\x9F\x8E\xB5"},
        {100, "a\xC3\xA4\xE2\x82\xAC\xF0\x9F\x8E\xB5"},
    };
    for (const auto& c : cases) EXPECT_EQ(Utf16ToUtf8Limited(text, c.limit), c.expected) << "limit " << c.limit;
}

TEST(Utf16Encode, CutPointKeepsPairsWhole)
{
    // The text has four units, with the pair at 1 and 2. A cut at 2 would split the pair and moves
    // back to 1; a cut at 10 becomes the length, 4.
    const std::u16string text = u"a\U0001F3B5b";
    EXPECT_EQ(Utf16CutPoint(text, 1), 1u);
    EXPECT_EQ(Utf16CutPoint(text, 2), 1u);
    EXPECT_EQ(Utf16CutPoint(text, 3), 3u);
    EXPECT_EQ(Utf16CutPoint(text, 10), 4u);
}

TEST(CodePage1252, HighRangeUsesTheWindowsTable)
{
    EXPECT_EQ(Cp1252ToUnicode(0x80), u'\u20AC');
    EXPECT_EQ(Cp1252ToUnicode(0x9F), u'\u0178');
    EXPECT_EQ(Cp1252ToUnicode(0x8A), u'\u0160');
    EXPECT_EQ(Cp1252ToUnicode(0x81), u'\u0081');  // undefined byte: C1 control
    EXPECT_EQ(Cp1252ToUnicode(0xE4), u'\u00E4');
    EXPECT_EQ(Cp1252ToUnicode(0x41), u'A');
}

TEST(CodePage1252, EveryByteRoundTrips)
{
    std::string all;
    // Bytes from 128 up may be negative as char, so the conversion must treat them as unsigned.
    // The bytes without a character of their own survive as C1 controls.
    for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
    EXPECT_EQ(Utf16ToCp1252(Cp1252ToUtf16(all)), all);
}

TEST(CodePage1252, UnmappableCharactersBecomeOneReplacement)
{
    EXPECT_EQ(Utf16ToCp1252(u"a\u0100b"), "a?b");
    // The pair is two units but one character, so it gives one question mark.
    EXPECT_EQ(Utf16ToCp1252(u"a\U0001F3B5b"), "a?b");
    // The euro sign has a byte of its own, 0x80, so the given replacement is not used.
    EXPECT_EQ(Utf16ToCp1252(u"\u20AC", '#'), "\x80");
}

}  // namespace
