/*
 * Pins down what CString does, mostly by comparing its results with UTF-16 literals. Positions and
 * counts outside the text are clamped, ignored or answered with an empty result or -1. The editing
 * tests run several changes on one object, so each expected value depends on the lines before it
 * and their order matters.
 */
#include "platform/text/CString.h"
#include "testkit/ScopedLocale.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace {

TEST(CString, ConstructionAndAccess)
{
    EXPECT_TRUE(CString().IsEmpty());
    EXPECT_TRUE(CString(static_cast<const char16_t*>(nullptr)).IsEmpty());
    EXPECT_EQ(CString(u"abcdef", 3), u"abc");
    EXPECT_EQ(CString(u"abc", -1), u"");
    EXPECT_EQ(CString(u'x', 3), u"xxx");
    EXPECT_EQ(CString(u'x', 0), u"");
    // Narrow text is read as UTF-8, so the two bytes C3 A4 become the single unit U+00E4.
    EXPECT_EQ(CString("K\xC3\xA4se"), u"K\u00E4se");
    EXPECT_EQ(CString::FromUtf8("\xE2\x82\xAC"), u"\u20AC");
    EXPECT_EQ(CString(u"K\u00E4se").ToUtf8(), "K\xC3\xA4se");

    const CString s(u"hello");
    EXPECT_EQ(s.GetLength(), 5);
    EXPECT_EQ(s[0], u'h');
    EXPECT_EQ(s[std::size_t(4)], u'o');
    // The position just past the last character reads as 0, and so does a negative one.
    EXPECT_EQ(s.GetAt(5), 0);
    EXPECT_EQ(s.GetAt(-1), 0);
    EXPECT_EQ(std::u16string(s.GetString()), u"hello");

    CString t = s;
    // The copy must be independent: t changes while s keeps its text. Setting position 99 is
    // ignored and does not extend the string.
    t.SetAt(0, u'j');
    t.SetAt(99, u'?');
    EXPECT_EQ(t, u"jello");
    EXPECT_EQ(s, u"hello");
}

TEST(CString, PiecesClampToTheText)
{
    // A negative start for Mid means 0, while a negative count gives an empty string. The Span
    // methods take their argument as a set of characters: "cba" accepts a, b and c in any order
    // and stops at d.
    const CString s(u"abcdef");
    const struct {
        CString got;
        const char16_t* expected;
    } cases[] = {
        {s.Left(2), u"ab"},
        {s.Left(-1), u""},
        {s.Left(99), u"abcdef"},
        {s.Right(2), u"ef"},
        {s.Right(0), u""},
        {s.Right(99), u"abcdef"},
        {s.Mid(2), u"cdef"},
        {s.Mid(-3), u"abcdef"},
        {s.Mid(6), u""},
        {s.Mid(99), u""},
        {s.Mid(1, 2), u"bc"},
        {s.Mid(4, 99), u"ef"},
        {s.Mid(1, -1), u""},
        {s.SpanIncluding(u"cba"), u"abc"},
        {s.SpanExcluding(u"d"), u"abc"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.expected);
}

TEST(CString, Search)
{
    const CString s(u"a,b,,c");
    EXPECT_EQ(s.Find(u','), 1);
    EXPECT_EQ(s.Find(u',', 2), 3);
    EXPECT_EQ(s.Find(u',', 99), -1);
    EXPECT_EQ(s.Find(u',', -1), -1);
    EXPECT_EQ(s.Find(u",,"), 3);
    EXPECT_EQ(s.Find(u"x"), -1);
    EXPECT_EQ(s.Find(u""), 0);
    EXPECT_EQ(s.ReverseFind(u','), 4);
    EXPECT_EQ(s.ReverseFind(u'x'), -1);
    // The answer is the first position that holds any of the characters, so b at 2 wins over c at
    // 5.
    EXPECT_EQ(s.FindOneOf(u"cb"), 2);

    int pos = 0;
    std::vector<CString> tokens;
    // Tokenize moves pos forward and makes it negative once no token is left, which ends the loop
    // before that last result is stored. The empty piece between the two commas is skipped.
    for (CString t = s.Tokenize(u",", pos); pos >= 0; t = s.Tokenize(u",", pos)) tokens.push_back(t);
    EXPECT_EQ(tokens, (std::vector<CString>{u"a", u"b", u"c"}));
}

TEST(CString, EditsInPlace)
{
    CString s(u"  \tMixed Case \u00E4\u00C4 \r\n");
    s.Trim();
    EXPECT_EQ(s, u"Mixed Case \u00E4\u00C4");
    // The Make methods change the object itself, so they run on a temporary copy and s keeps its
    // case.
    EXPECT_EQ(CString(s).MakeUpper(), u"MIXED CASE \u00C4\u00C4");
    EXPECT_EQ(CString(s).MakeLower(), u"mixed case \u00E4\u00E4");
    EXPECT_EQ(CString(u"abc").MakeReverse(), u"cba");
    EXPECT_EQ(CString(u"xxaxx").Trim(u'x'), u"a");
    EXPECT_EQ(CString(u"xyaxy").TrimLeft(u"xy"), u"axy");
    EXPECT_EQ(CString(u"xyaxy").TrimRight(u"xy"), u"xya");
    EXPECT_EQ(CString(u"xxxx").Trim(u'x'), u"");

    CString r(u"a-b-c");
    EXPECT_EQ(r.Replace(u'-', u'+'), 2);
    EXPECT_EQ(r, u"a+b+c");
    EXPECT_EQ(r.Replace(u"+", u"--"), 2);
    EXPECT_EQ(r, u"a--b--c");
    EXPECT_EQ(r.Replace(u"", u"x"), 0);
    // A null replacement deletes the matches.
    EXPECT_EQ(r.Replace(u"--", nullptr), 2);
    EXPECT_EQ(r, u"abc");
    CString aaa(u"aaa");
    EXPECT_EQ(aaa.Replace(u"aa", u"a"), 1);  // no overlapping matches
    EXPECT_EQ(aaa, u"aa");

    CString e(u"abc");
    // Insert returns the new length. Position 99 appends and -5 inserts at the front.
    EXPECT_EQ(e.Insert(1, u'X'), 4);
    EXPECT_EQ(e.Insert(99, u"YZ"), 6);
    EXPECT_EQ(e.Insert(-5, u"<"), 7);
    EXPECT_EQ(e, u"<aXbcYZ");
    // Delete returns the length that remains: 7 less 2 is 5, and a count of 99 stops at the end of
    // the text.
    EXPECT_EQ(e.Delete(1, 2), 5);
    EXPECT_EQ(e.Delete(3, 99), 3);
    EXPECT_EQ(e.Delete(99), 3);
    EXPECT_EQ(e, u"<bc");
    EXPECT_EQ(e.Remove(u'b'), 1);
    EXPECT_EQ(e, u"<c");
}

TEST(CString, BufferAccess)
{
    CString s(u"ab");
    char16_t* p = s.GetBuffer(10);
    p[2] = u'c';
    // ReleaseBuffer without a length looks for the terminating zero, so it has to be written
    // first.
    p[3] = 0;
    s.ReleaseBuffer();
    EXPECT_EQ(s, u"abc");
    p = s.GetBufferSetLength(2);
    EXPECT_EQ(p[1], u'b');
    // With an explicit length the text is cut there and no zero needs to be written.
    s.ReleaseBuffer(1);
    EXPECT_EQ(s, u"a");
}

TEST(CString, CompareAndConcatenate)
{
    const CString a(u"abc");
    EXPECT_EQ(a.Compare(u"abc"), 0);
    EXPECT_LT(a.Compare(u"abd"), 0);
    EXPECT_GT(a.Compare(u"ab"), 0);
    EXPECT_EQ(a.CompareNoCase(u"ABC"), 0);
    EXPECT_LT(a.CompareNoCase(u"ABCD"), 0);
    EXPECT_TRUE(a == u"abc");
    EXPECT_TRUE(u"abc" == a);
    EXPECT_TRUE(a != u"ab");
    EXPECT_TRUE(a < CString(u"b"));
    EXPECT_TRUE(a > u"ab");
    EXPECT_EQ(a + u"d" + CString(u"e") + u'f', u"abcdef");
    EXPECT_EQ(u"<" + a, u"<abc");
    CString c;
    c += a;
    c += u'!';
    c += std::u16string_view(u"?");
    EXPECT_EQ(c, u"abc!?");

    std::unordered_set<CString> set{a, CString(u"abc"), CString(u"x")};
    // Two separate objects with the text "abc" count as one, so hash and equality both go by
    // content.
    EXPECT_EQ(set.size(), 2u);
}

TEST(CString, FormatWithTheLocaleThatWritesADecimalComma)
{
    vn::testkit::ScopedLocale locale("de_DE.UTF-8");
    // Without a locale that uses a decimal comma the test would prove nothing, so it is skipped.
    if (!locale.ok()) GTEST_SKIP() << "de_DE.UTF-8 not installed";
    CString s;
    // A CString object can be passed straight to %s, and so can narrow text, as the AppendFormat
    // call below shows.
    s.Format(u"%s: %.2f (%d)", CString(u"gain"), 0.5, 3);
    EXPECT_EQ(s, u"gain: 0.50 (3)");
    s.AppendFormat(u" %s", "more");
    EXPECT_EQ(s, u"gain: 0.50 (3) more");
    s.Format(u"%s: Can't find plugin resource data. (%s)", u"vn", CString(u"/x/vn.dat"));
    EXPECT_EQ(s, u"vn: Can't find plugin resource data. (/x/vn.dat)");
}

}  // namespace
