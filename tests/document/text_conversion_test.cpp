/*
 * Checks the conversions between numbers and text, between character codes and text, and from
 * milliseconds to samples, together with the small bit helpers. Most tests walk a table of inputs
 * with their exact expected results. The number tests run through a locale fixture, because their
 * results must have the same decimal dot under each locale it sets. Wide results are turned into
 * UTF-8 first, so that they can be compared with plain string literals.
 */
#include <gtest/gtest.h>
#include <climits>
#include <cmath>

#include "document/BitHelpers.h"
#include "document/FourCharCodeText.h"
#include "document/NumberConversion.h"
#include "document/SampleTime.h"
#include "platform/text/Utf.h"
#include "testkit/LocaleTest.h"

namespace {

std::string Utf8(const CString& s)
{
    return vn::text::Utf16ToUtf8(s.view());
}

// Adds nothing to the fixture; it only gives the instantiation macro and the TEST_P cases a suite
// name of their own.
class NumberText : public LocaleTest {};
VN_INSTANTIATE_LOCALE_TESTS(NumberText);

TEST_P(NumberText, FloatToStringAutoChoosesDecimalsAndDropsANegativeZero)
{
    struct Case {
        float value;
        int precision;
        const char* text;
    };
    // With precision -1 the size picks the decimals: 0.05 gets four, values from 0.1 to 10 get
    // two, and 10.5 gets one. Zero is written as 0.0. The sign goes when the rounded text is zero,
    // so -0.001 with two decimals gives 0.00, while -0.999 still gives -1.00.
    const Case cases[] = {
        {0.0f, -1, "0.0"},    {0.05f, -1, "0.0500"}, {5.0f, -1, "5.00"},          {440.0f, -1, "440.0"},
        {-0.001f, 2, "0.00"}, {-0.0f, -1, "0.0"},    {0.1f, -1, "0.10"},          {10.0f, -1, "10.00"},
        {10.5f, -1, "10.5"},  {0.09f, -1, "0.0900"}, {-0.05f, -1, "-0.0500"},     {-0.4f, 0, "0"},
        {-1.0f, 0, "-1"},     {-0.999f, 2, "-1.00"}, {1234.5678f, 3, "1234.568"}, {-3.25f, -1, "-3.25"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8(FloatToStringAuto(c.value, c.precision)), c.text) << c.value << " " << c.precision;
    }
}

TEST_P(NumberText, FloatToStringDropsTrailingZerosAndTheDot)
{
    struct Case {
        double value;
        const char* text;
    };
    // Only zeros after the dot are dropped, so 100.0 keeps both of its own. 1e-7 is too small for
    // the decimals written and becomes a bare 0.
    const Case cases[] = {
        {1.5, "1.5"},     {2.0, "2"},  {100.0, "100"}, {0.0, "0"},
        {-0.25, "-0.25"}, {1e-7, "0"}, {0.1, "0.1"},   {123456789.125, "123456789.125"},
        {-10.0, "-10"},
    };
    for (const Case& c : cases) EXPECT_EQ(Utf8(FloatToString(c.value)), c.text) << c.value;
    EXPECT_EQ(Utf8(IntToString(-5)), "-5");
    EXPECT_EQ(Utf8(IntToString(INT_MIN)), "-2147483648");
}

TEST_P(NumberText, TextToNumberSkipsSpaceIgnoresTrailingTextAndKeepsTheDot)
{
    struct Case {
        const char16_t* text;
        double value;
    };
    // Reading stops at the first character that cannot continue the number. A comma is such a
    // character, so 1,5 gives 1.0, and text without a number gives 0.
    const Case cases[] = {
        {u"1.5", 1.5},     {u"  2.5abc", 2.5}, {u"abc", 0.0},    {u"1,5", 1.0},
        {u"-3e2", -300.0}, {u"", 0.0},         {u"\t.25", 0.25},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StringToDouble(CString(c.text)), c.value) << Utf8(CString(c.text));
        EXPECT_EQ(WStringToFloat(c.text), static_cast<float>(c.value));
    }
}

TEST_P(NumberText, TextToIntegerHasTheRangeOfA32BitLong)
{
    struct Case {
        const char16_t* text;
        int radix;
        int value;
    };
    // Values out of range are clamped, so 2147483648 gives INT_MAX. Radix 0 takes the base from
    // the prefix: 010 is octal 8 and 0x10 is 16. The radixes 1 and 37 lie outside 2 to 36 and give
    // 0.
    const Case cases[] = {
        {u"42", 10, 42},
        {u" -17x", 10, -17},
        {u"abc", 10, 0},
        {u"2147483647", 10, INT_MAX},
        {u"2147483648", 10, INT_MAX},
        {u"99999999999", 10, INT_MAX},
        {u"-2147483648", 10, INT_MIN},
        {u"-99999999999", 10, INT_MIN},
        {u"ff", 16, 255},
        {u"0x1A", 16, 26},
        {u"777", 8, 511},
        {u"010", 0, 8},
        {u"0x10", 0, 16},
        {u"z", 36, 35},
        {u"12", 1, 0},
        {u"12", 37, 0},
        {u"1.9", 10, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StringToInt(CString(c.text), c.radix), c.value) << Utf8(CString(c.text)) << " radix " << c.radix;
        EXPECT_EQ(WStringToInt(c.text, c.radix), c.value);
    }
}

TEST(FourCharCode, CodesAndTheirText)
{
    // The first character lands in the highest byte: s is 0x73. Shorter text is filled up with
    // spaces (0x20), and characters after the fourth are ignored.
    EXPECT_EQ(static_cast<std::uint32_t>(MakeFourCC("setp")), 0x73657470u);
    EXPECT_EQ(WideToFourCharCode(u"ab"), 0x61622020u);
    EXPECT_EQ(WideToFourCharCode(u""), 0x20202020u);
    EXPECT_EQ(WideToFourCharCode(u"VNrkXYZ"), 0x564E726Bu);
    EXPECT_EQ(Utf8(FourCharCodeToText(0x564E726Bu)), "VNrk");
    EXPECT_EQ(Utf8(FourCharCodeToText(0x61620063u)), "ab");  // ends at the zero byte
    EXPECT_EQ(Utf8(FourCharCodeToText(0)), "");
    EXPECT_EQ(FourCharCodeToText(0xE9414243u), CString(u"\u00e9ABC"));
}

TEST(BitHelpers, FlagsByteOrderAndDenormals)
{
    std::uint32_t flags = 0x10;
    // The result tells whether the bits already were as requested. Clearing 0x11 in 0x13 returns
    // false and leaves 0x2; clearing 0x100, which is not set, returns true.
    EXPECT_FALSE(SetFlagBits(&flags, 0x3, true));
    EXPECT_EQ(flags, 0x13u);
    EXPECT_TRUE(SetFlagBits(&flags, 0x3, true));
    EXPECT_FALSE(SetFlagBits(&flags, 0x11, false));
    EXPECT_EQ(flags, 0x2u);
    EXPECT_TRUE(SetFlagBits(&flags, 0x100, false));

    std::uint32_t words[2] = {0x11223344u, 0xA0B0C0D0u};
    ByteSwap32Array(words, 2);
    EXPECT_EQ(words[0], 0x44332211u);
    EXPECT_EQ(words[1], 0xD0C0B0A0u);

    struct Case {
        float value;
        bool denormal;
    };
    // 1.17549435e-38 is the smallest normal float, so it marks the upper edge. Both zeros count as
    // not denormal.
    const Case cases[] = {
        {0.0f, false}, {-0.0f, false},    {1e-39f, true},         {-1e-40f, true}, {1.17549435e-38f, false},
        {1.0f, false}, {INFINITY, false}, {std::nanf(""), false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsDenormal(c.value), c.denormal) << c.value;
}

TEST(SampleTime, MillisecondsToSamplesTruncatesWithoutOverflow)
{
    struct Case {
        int ms, rate, samples;
    };
    // 999 ms at 44100 Hz is 44055.9 samples, cut to 44055. For 43200000 ms the product with the
    // rate exceeds 32 bits although the result fits; INT_MAX ms does not fit and is clamped.
    const Case cases[] = {
        {1500, 44100, 66150},          {999, 44100, 44055},       {0, 48000, 0},  {-1500, 48000, -72000},
        {43200000, 48000, 2073600000}, {INT_MAX, 48000, INT_MAX}, {1, 96000, 96},
    };
    for (const Case& c : cases) EXPECT_EQ(MillisecondsToSamples(c.ms, c.rate), c.samples) << c.ms;
}

}  // namespace
