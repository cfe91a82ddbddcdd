/*
 * Checks how an enum list string becomes entries, either from comma-separated texts with optional
 * values or from a "range low,high" form. Walk steps it_enum_list through a list and turns it into
 * one string, which the tables compare with the expected entries. The other tests cover the
 * helpers that convert between value, text and a normalized position, the two searches, and ranges
 * as wide as int. The tests are parameterized through LocaleTest, so the same expectations have to
 * hold for each instance.
 */
#include "document/EnumList.h"

#include <gtest/gtest.h>
#include <chrono>
#include <climits>
#include <cmath>

#include "platform/text/Utf.h"
#include "testkit/LocaleTest.h"

namespace {

// "text=value" for each walked entry, with its index checked on the way.
std::string Walk(const char16_t* list)
{
    it_enum_list it{CString(list)};
    std::string out;
    int expectedIndex = 0;
    for (it.First(); !it.IsDone(); it.Next()) {
        // The index counts entries from 0 and is independent of the value: "c=2" in "a=5,b,c=2,d"
        // has index 2, and "b" there has index 1 with value 6.
        EXPECT_EQ(it.Current()->index, expectedIndex++);
        if (!out.empty()) out += ' ';
        out += vn::text::Utf16ToUtf8(it.Current()->text.view()) + "=" + std::to_string(it.Current()->value);
    }
    return out;
}

class EnumList : public LocaleTest {};
VN_INSTANTIATE_LOCALE_TESTS(EnumList);

TEST_P(EnumList, EntriesOfBothForms)
{
    // Entries and count are separate because Count does not walk the list. "a,b," counts 3 but
    // yields two entries, while ",a" counts 1 but yields two.
    struct Case {
        const char16_t* list;
        const char* entries;
        int count;
    };
    // An entry without a value takes the previous value plus one, starting from 0, so "a=5,b"
    // gives b 6. Numbers too large for int are clamped, and the entry after a clamped 2147483647
    // wraps round to -2147483648.
    const Case cases[] = {
        {u"range 0,12", "0=0 1=1 2=2 3=3 4=4 5=5 6=6 7=7 8=8 9=9 10=10 11=11 12=12", 13},
        {u"range 5", "5=5", 1},
        {u"range -2, 1", "-2=-2 -1=-1 0=0 1=1", 4},
        {u"range 3,1", "", 3},  // counted, but the walk is empty
        {u"a=5,b,c=2,d", "a=5 b=6 c=2 d=3", 4},
        {u"x=,y", "x=0 y=1", 2},
        {u"=3,b", "=3=0 b=1", 2},
        {u"a,b,", "a=0 b=1", 3},
        {u",a", "=0 a=1", 1},
        {u"a,,b", "a=0 =1 b=2", 3},
        {u"", "", 0},
        {u"On=1,Off=0", "On=1 Off=0", 2},
        {u"Soft Steal, Hard Steal, Overlap", "Soft Steal=0 Hard Steal=1 Overlap=2", 3},
        {u"All=-1,1,2,3", "All=-1 1=0 2=1 3=2", 4},
        {u"a = 4 ,b", "a=4 b=5", 2},
        {u"Range 1,2", "Range 1=0 2=1", 2},  // only lower-case "range" is a range
        {u"big=99999999999,next", "big=2147483647 next=-2147483648", 2},
        {u"low=-99999999999", "low=-2147483648", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Walk(c.list), c.entries) << vn::text::Utf16ToUtf8(c.list);
        EXPECT_EQ(it_enum_list(CString(c.list)).Count(), c.count) << vn::text::Utf16ToUtf8(c.list);
    }
}

TEST_P(EnumList, Helpers)
{
    const CString offLowHighLast(u"Off,Low,High,Last");
    // The position is scaled over the entries, not over their values: 0.5 picks index 2 of these
    // four, and index 5 of the eleven in 10 to 20, which is 15. Positions outside 0 to 1 are
    // clamped, and NaN gives the first entry.
    EXPECT_EQ(NormalizedToEnumValue(offLowHighLast, 1.0f), 3);
    EXPECT_EQ(NormalizedToEnumValue(offLowHighLast, 0.5f), 2);
    EXPECT_EQ(NormalizedToEnumValue(offLowHighLast, 0.0f), 0);
    EXPECT_EQ(NormalizedToEnumValue(offLowHighLast, 7.0f), 3);
    EXPECT_EQ(NormalizedToEnumValue(offLowHighLast, -0.5f), 0);
    EXPECT_EQ(NormalizedToEnumValue(offLowHighLast, std::nanf("")), 0);
    EXPECT_EQ(NormalizedToEnumValue(CString(), 0.5f), 0);
    EXPECT_EQ(NormalizedToEnumValue(CString(u"range 10,20"), 0.5f), 15);

    // The values run against the list order, which shows that first and last mean position and not
    // size. Value 0 sits at index 1 of two entries, so it normalizes to 1 / (2 - 1) = 1.0. A value
    // not in the list gives 0.
    const CString onOff(u"On=1,Off=0");
    EXPECT_EQ(EnumListFirstValue(onOff), 1);
    EXPECT_EQ(EnumListLastValue(onOff), 0);
    EXPECT_FLOAT_EQ(EnumValueToNormalized(onOff, 0), 1.0f);
    EXPECT_FLOAT_EQ(EnumValueToNormalized(onOff, 1), 0.0f);
    EXPECT_FLOAT_EQ(EnumValueToNormalized(onOff, 7), 0.0f);
    // With one entry, dividing the index by the count minus one would be 0 / 0, so the answer has
    // to be a plain 0.
    EXPECT_FLOAT_EQ(EnumValueToNormalized(CString(u"only"), 0), 0.0f);
    EXPECT_FLOAT_EQ(EnumValueToNormalized(offLowHighLast, 2), 2.0f / 3.0f);
    EXPECT_EQ(EnumValueToText(onOff, 0), CString(u"Off"));
    EXPECT_EQ(EnumValueToText(onOff, 5), CString());

    const CString range(u"range 0,12");
    // A range has no texts to look up, so the number itself is returned, even for 20 outside 0 to
    // 12. A list of texts gives an empty string for an unknown value.
    EXPECT_EQ(EnumValueToText(range, 20), CString(u"20"));
    EXPECT_EQ(EnumListFirstValue(range), 0);
    EXPECT_EQ(EnumListLastValue(range), 12);
    EXPECT_FLOAT_EQ(EnumValueToNormalized(range, 6), 0.5f);
    EXPECT_EQ(EnumListFirstValue(CString()), 0);
    EXPECT_EQ(EnumListLastValue(CString()), 0);
}

TEST_P(EnumList, FindStopsOnTheFirstMatchOrEndsTheWalk)
{
    // Value 1 occurs at index 0 and again at index 2, so the search by value must stop at the
    // first, and the one by index can reach the second.
    it_enum_list it{std::u16string(u"a=1,b=2,c=1")};
    ASSERT_TRUE(it.FindValue(1));
    EXPECT_EQ(it.Current()->index, 0);
    ASSERT_TRUE(it.FindIndex(2));
    EXPECT_EQ(it.Current()->text, CString(u"c"));
    // A failed search leaves the walk at its end, so Current must not be used after it.
    EXPECT_FALSE(it.FindValue(3));
    EXPECT_TRUE(it.IsDone());
    // The indexes just below the first entry and just past the last are both refused.
    EXPECT_FALSE(it.FindIndex(-1));
    EXPECT_FALSE(it.FindIndex(3));
    EXPECT_TRUE(it.IsDone());
}

TEST_P(EnumList, WholeIntRangeIsCountedAndSearchedWithoutOverflow)
{
    // This range has 2^32 entries, more than an int can count, so Count stops at INT_MAX.
    const CString whole(u"range -2147483648,2147483647");
    it_enum_list it(whole);
    EXPECT_EQ(it.Count(), INT_MAX);
    // The last value is INT_MAX itself. Next has to end the walk here without adding one to the
    // value, which would overflow and never reach the end.
    ASSERT_TRUE(it.FindValue(INT_MAX));
    it.Next();
    EXPECT_TRUE(it.IsDone());
    EXPECT_EQ(EnumListLastValue(whole), INT_MAX);
    EXPECT_EQ(NormalizedToEnumValue(whole, 0.0f), INT_MIN);
    // The upper bound is clamped to 2147483647, which leaves two entries.
    EXPECT_EQ(Walk(u"range 2147483646,99999999999"), "2147483646=2147483646 2147483647=2147483647");
}

}  // namespace
