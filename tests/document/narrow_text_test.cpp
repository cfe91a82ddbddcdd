/*
 * Converts text between UTF-16 and UTF-8 and copies it into fixed buffers, checking that nothing
 * is written past the given size and that no character is cut in half. The buffer tests fill a
 * larger array with X first, so both a missing terminator and an extra write show up. The last
 * test looks words up in a table of named values and captures the message boxes an unknown word
 * raises.
 */
#include "document/NarrowText.h"

#include <gtest/gtest.h>
#include <cstring>

#include "registry/NamedValueLookup.h"
#include "testkit/MessageCapture.h"

namespace {

TEST(NarrowText, AnsiBufferCutsToSizeMinusOneAndTerminates)
{
    struct Case {
        const char16_t* text;
        int size;
        const char* result;
    };
    // The size includes the terminator. The letter with the accent takes two bytes, so "ab" plus
    // that letter needs 2 + 2 + 1 = 5. With size 4 one byte would be left for it, and the result
    // stops at "ab".
    const Case cases[] = {
        {u"0123456789012345678901234567890123456789", 32, "0123456789012345678901234567890"},
        {u"short", 32, "short"},
        {u"", 32, ""},
        {u"abc", 1, ""},
        {u"ab\u00e9", 4, "ab"},  // the two-byte character does not fit whole
        {u"ab\u00e9", 5, "ab\xc3\xa9"},
        {u"\U0001F3B9x", 4, ""},  // a four-byte character is never split
    };
    for (const Case& c : cases) {
        char buffer[64];
        std::memset(buffer, 'X', sizeof buffer);
        int written = CStringToAnsiBuffer(CString(c.text), buffer, c.size);
        EXPECT_STREQ(buffer, c.result);
        // The returned count includes the terminator: "short" gives 6 and an empty result gives 1.
        EXPECT_EQ(written, static_cast<int>(std::strlen(c.result)) + 1);
        EXPECT_EQ(buffer[c.size], 'X');  // nothing past the buffer
    }
    // Without a buffer nothing is written, so not even a terminator is counted.
    EXPECT_EQ(CStringToAnsiBuffer(CString(u"x"), nullptr, 10), 0);
}

TEST(NarrowText, WideBufferCopiesAtMostItsSize)
{
    struct Case {
        const char16_t* text;
        int size;
        std::u16string result;
    };
    // Sizes here are UTF-16 units, not bytes. The last character takes two units, so the text
    // needs 2 + 2 + 1 = 5, and with 4 the whole pair is dropped.
    const Case cases[] = {
        {u"abc", 4, u"abc"},
        {u"abcd", 4, u"abc"},
        {u"", 1, u""},
        {u"ab\U0001F3B9", 4, u"ab"},  // a surrogate pair is not split
        {u"ab\U0001F3B9", 5, u"ab\U0001F3B9"},
    };
    for (const Case& c : cases) {
        char16_t buffer[16];
        std::fill(std::begin(buffer), std::end(buffer), u'X');
        CStringToWideBuffer(CString(c.text), buffer, c.size);
        EXPECT_EQ(std::u16string(buffer), c.result);
        EXPECT_EQ(buffer[c.size], u'X');
    }
}

TEST(NarrowText, RoundTripsBetweenForms)
{
    const CString text(u"caf\u00e9 \u97f3");
    EXPECT_EQ(CStringToAnsiString(text), "caf\xc3\xa9 \xe9\x9f\xb3");
    EXPECT_EQ(AnsiToWString("caf\xc3\xa9 \xe9\x9f\xb3"), text.str());
    // A byte that is not valid UTF-8 becomes the replacement character U+FFFD, and the text after
    // it is kept.
    EXPECT_EQ(AnsiToWString("bad \xff byte"), u"bad \uFFFD byte");
    EXPECT_EQ(WStringToCString(CStringToWString(text)), text);
}

TEST(NamedValueLookup, UnknownWordsShowOneErrorAndGiveTheDefault)
{
    // The word "int" is listed twice to show that the first entry wins: the answer is 8, not 99.
    const NamedValue table[] = {{u"float", 6}, {u"int", 8}, {u"int", 99}};
    struct Case {
        std::u16string text;
        int value;
        std::size_t messages;
    };
    // An empty word gives the default -1 silently, while an unknown one also shows a message. Case
    // matters, so "Int" is unknown.
    const Case cases[] = {
        {u"int", 8, 0}, {u"float", 6, 0}, {u"", -1, 0}, {u"Int", -1, 1}, {u"double", -1, 1},
    };
    for (const Case& c : cases) {
        // Created anew for each row, so the count does not include boxes from earlier rows.
        vn::testkit::MessageCapture boxes;
        EXPECT_EQ(LookupNamedValue(c.text, table, 3, -1, CString(u"unknown datatype")), c.value);
        ASSERT_EQ(boxes.Count(), c.messages);
        if (c.messages) {
            EXPECT_EQ(boxes.Last().text, u"unknown datatype");
            EXPECT_EQ(boxes.Last().Icon(), vn::win::MessageIcon::Error);
        }
    }
}

}  // namespace
