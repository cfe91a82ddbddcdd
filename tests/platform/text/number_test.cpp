/*
 * Checks number parsing and printf-style formatting against fixed tables. The fixture sets one
 * locale before each test and drops it afterwards, and each table runs again under every locale of
 * the list with the same expected results. The prefix parsers return a value together with the
 * number of characters used, and both are compared, because the length shows where the parser
 * stopped. The formatting tests compare the finished text.
 */
#include "platform/text/NumberText.h"
#include "platform/text/TextFormat.h"
#include "testkit/ScopedLocale.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <limits>
#include <optional>

using namespace vn::text;

namespace {

// Every table runs under each locale of kTableLocales: results must not move.
class NumberLocale : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        // The locale object is created here and not in the constructor, so that a skip in SetUp
        // keeps the test body from running.
        locale_.emplace(GetParam());
        if (!locale_->ok()) GTEST_SKIP() << "locale " << GetParam() << " is not installed";
    }
    void TearDown() override { locale_.reset(); }

private:
    std::optional<vn::testkit::ScopedLocale> locale_;
};

TEST_P(NumberLocale, ParseDoubleLikeStrtodInTheCLocale)
{
    // The length includes leading blanks and the sign: "  -2.25xyz" uses 2 + 5 = 7 characters.
    // Length 0 means that no number was found. An unfinished tail is given back, so "1e+" counts
    // as "1" and "0x" as "0". In "0x1.8p1" the hexadecimal 1.8 is 1.5, and the exponent doubles it
    // to 3.
    const struct {
        const char16_t* text;
        double value;
        std::size_t length;
    } cases[] = {
        {u"1.5", 1.5, 3},        {u"  -2.25xyz", -2.25, 7},
        {u"1,5", 1.0, 1},  // a comma ends the number whatever the locale
        {u"+.5", 0.5, 3},        {u"5.", 5.0, 2},
        {u"1e3", 1000.0, 3},     {u"1e", 1.0, 1},
        {u"1e+", 1.0, 1},        {u"2.5E-2", 0.025, 6},
        {u"\t\n 7", 7.0, 4},     {u"0x1.8p1", 3.0, 7},
        {u"0x", 0.0, 1},         {u"0x.8", 0.5, 4},
        {u"0x1p", 1.0, 3},       {u"-0x10", -16.0, 5},
        {u"abc", 0.0, 0},        {u"", 0.0, 0},
        {u".", 0.0, 0},          {u"-", 0.0, 0},
        {u"1e400", HUGE_VAL, 5}, {u"-1e400", -HUGE_VAL, 6},
        {u"1e-400", 0.0, 6},     {u"Infinity", HUGE_VAL, 8},
        {u"-inf", -HUGE_VAL, 4},
    };
    for (const auto& c : cases) {
        const ParsedDouble r = ParseDoublePrefix(std::u16string_view(c.text));
        EXPECT_EQ(r.value, c.value) << "text index " << (&c - cases);
        EXPECT_EQ(r.length, c.length) << "text index " << (&c - cases);
    }
    const ParsedDouble nan = ParseDoublePrefix(std::string_view("nan(123)x"));
    // A NaN is not equal to itself, so it cannot be a row of the table above. The part in
    // parentheses belongs to the number: 3 + 5 = 8 characters.
    EXPECT_TRUE(std::isnan(nan.value));
    EXPECT_EQ(nan.length, 8u);
    EXPECT_EQ(ParseDouble(std::string_view("3.75")), 3.75);
}

TEST_P(NumberLocale, ParseIntegerLikeWindowsStrtol)
{
    // Radix 0 chooses by prefix: "0x1A" is hexadecimal, "017" is octal and gives 15, and "19" is
    // decimal. A radix of 1 or 37 lies outside 2 to 36 and uses no characters. A value that is too
    // large is held at the limit, but all its digits are still used, hence length 23 in the last
    // row.
    const struct {
        const char* text;
        int radix;
        std::int32_t value;
        std::size_t length;
    } cases[] = {
        {"42", 10, 42, 2},
        {"  -17 apples", 10, -17, 5},
        {"+8", 10, 8, 2},
        {"ff", 16, 255, 2},
        {"0xFF", 16, 255, 4},
        {"0x1A", 0, 26, 4},
        {"017", 0, 15, 3},
        {"19", 0, 19, 2},
        {"0x", 16, 0, 1},
        {"0xg", 0, 0, 1},
        {"z", 36, 35, 1},
        {"12", 1, 0, 0},
        {"12", 37, 0, 0},
        {"abc", 10, 0, 0},
        {"2147483647", 10, INT32_MAX, 10},
        {"2147483648", 10, INT32_MAX, 10},  // 32-bit long saturates
        {"-2147483648", 10, INT32_MIN, 11},
        {"-2147483649", 10, INT32_MIN, 11},
        {"99999999999999999999999", 10, INT32_MAX, 23},
    };
    for (const auto& c : cases) {
        // The two limits passed here are what make the result saturate at 32 bits. The calls after
        // the loop leave them out and get the 64-bit range.
        const ParsedInteger r = ParseIntegerPrefix(std::string_view(c.text), c.radix, INT32_MIN, INT32_MAX);
        EXPECT_EQ(r.value, c.value) << c.text;
        EXPECT_EQ(r.length, c.length) << c.text;
        // The rows are plain ASCII, so widening them character by character gives the same text in
        // UTF-16.
        EXPECT_EQ(ParseLong32(std::u16string(c.text, c.text + std::char_traits<char>::length(c.text)), c.radix),
                  c.value)
            << c.text;
    }
    EXPECT_EQ(ParseIntegerPrefix(std::string_view("-9223372036854775808"), 10).value, INT64_MIN);
    EXPECT_TRUE(ParseIntegerPrefix(std::string_view("9223372036854775808"), 10).overflow);
}

TEST_P(NumberLocale, FormatDoubleLikePrintfInTheCLocale)
{
    // Precision -1 asks for the default, which is six digits for f, e and g. The sign survives
    // rounding to zero, as in "-0.00". The value 0.125 is exactly halfway between 0.12 and 0.13
    // and goes to the even digit.
    const struct {
        double value;
        char conversion;
        int precision;
        const char* expected;
    } cases[] = {
        {1.5, 'f', -1, "1.500000"},
        {-0.001, 'f', 2, "-0.00"},
        {2.0, 'f', 0, "2"},
        {0.125, 'f', 2, "0.12"},  // round half to even on the exact binary value
        {1e20, 'f', 1, "100000000000000000000.0"},
        {1234.5, 'e', 2, "1.23e+03"},
        {1234.5, 'E', -1, "1.234500E+03"},
        {0.0001, 'g', -1, "0.0001"},
        {1e-5, 'g', -1, "1e-05"},
        {123456789.0, 'g', -1, "1.23457e+08"},
        {1.0, 'a', -1, "0x1p+0"},
        {HUGE_VAL, 'f', 2, "inf"},
        {-HUGE_VAL, 'F', 2, "-INF"},
        {std::numeric_limits<double>::quiet_NaN(), 'g', -1, "nan"},
        {1.16, 'f', 2, "1.16"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatDouble(c.value, c.conversion, c.precision), c.expected) << c.expected;
}

TEST_P(NumberLocale, FormatTextTable)
{
    // The h modifiers cut the argument to its size: 70000 - 65536 is 4464, and 200 as a signed
    // byte is 200 - 256 = -56. An argument of the wrong kind is converted where possible, a
    // missing one prints nothing, and %n prints nothing but still uses up its argument, so "%n%d"
    // with 1 and 2 gives "2".
    const struct {
        std::u16string got;
        const char16_t* expected;
    } cases[] = {
        {FormatUtf16(u"%d", 42), u"42"},
        {FormatUtf16(u"%5d|%-5d|%05d", 7, 7, -7), u"    7|7    |-0007"},
        {FormatUtf16(u"%+d % d", 3, 3), u"+3  3"},
        {FormatUtf16(u"%.3d", 5), u"005"},
        {FormatUtf16(u"%x %X %#x %o", 255u, 255, 255, 8), u"ff FF 0xff 10"},
        {FormatUtf16(u"%x", -1), u"ffffffff"},  // a 32-bit argument stays 32-bit
        {FormatUtf16(u"%u", -1), u"4294967295"},
        {FormatUtf16(u"%lld", -9000000000LL), u"-9000000000"},
        {FormatUtf16(u"%I64d", 9000000000LL), u"9000000000"},
        {FormatUtf16(u"%hd %hu %hhd %hx", 70000, -1, 200, 0x12345), u"4464 65535 -56 2345"},
        {FormatUtf16(u"%f", 1.5), u"1.500000"},
        {FormatUtf16(u"%.2f", 3.14159f), u"3.14"},
        {FormatUtf16(u"%8.3f|%-8.1f|%08.2f", 2.5, 2.5, -2.5), u"   2.500|2.5     |-0002.50"},
        {FormatUtf16(u"%.*f", 1, 440.0), u"440.0"},
        {FormatUtf16(u"%*d", 4, 1), u"   1"},
        {FormatUtf16(u"%+.1e", 12345.0), u"+1.2e+04"},
        {FormatUtf16(u"%g", 0.5), u"0.5"},
        {FormatUtf16(u"%s and %s", u"wide", "narrow \xC3\xA4"), u"wide and narrow \u00E4"},
        {FormatUtf16(u"%ls %hs %S", u"a", "b", "c"), u"a b c"},
        {FormatUtf16(u"[%6s][%-6s][%.2s]", u"ab", u"ab", u"abcdef"), u"[    ab][ab    ][ab]"},
        {FormatUtf16(u"%c%c", u'x', 'y'), u"xy"},
        {FormatUtf16(u"100%%"), u"100%"},
        {FormatUtf16(u"%d %s", 1), u"1 "},  // missing argument
        {FormatUtf16(u"%d", 2.75), u"2"},   // mismatched argument is converted
        {FormatUtf16(u"%f", 2), u"2.000000"},
        {FormatUtf16(u"%s", 5), u""},
        {FormatUtf16(u"%n%d", 1, 2), u"2"},
        {FormatUtf16(u"%q"), u""},
        {FormatUtf16(u"%y"), u"%y"},
        {FormatUtf16(u"end%"), u"end%"},
        {FormatUtf16(u"%s", static_cast<const char16_t*>(nullptr)), u"(null)"},
        {FormatUtf16(u"V%.2f", static_cast<double>(115801.0f * 0.00001f)), u"V1.16"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.expected);
    // The value 0.25 is an exact tie and rounds to the even digit, giving 0.2.
    EXPECT_EQ(FormatUtf8("%s=%.1f", "x", 0.25), "x=0.2");
}

// GoogleTest allows just letters, digits and underscores in test names, so "de_DE.UTF-8" would
// become "de_DE_UTF_8". Names must also stay unique, so two locales that differ in punctuation
// alone would clash.
INSTANTIATE_TEST_SUITE_P(Locales, NumberLocale, ::testing::ValuesIn(vn::testkit::kTableLocales), [](const auto& info) {
    std::string name = info.param;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
});

}  // namespace
