/*
 * Runs SplitCommandLine over a table of command lines and compares the words it returns with the
 * expected ones. Both lists go through Show first, so the comparison and any failure message work
 * on readable UTF-8 text.
 */
#include "platform/win/CommandLine.h"

#include <gtest/gtest.h>

#include "platform/win/Utf8.h"

namespace {
using vn::win::SplitCommandLine;

// The brackets keep word borders and empty words visible: "a b" as one word gives [a b], as two
// words [a][b], and an empty word [].
std::string Show(const std::vector<std::u16string>& words)
{
    std::string out;
    for (const auto& w : words) {
        out += '[';
        out += vn::win::Utf16ToUtf8(w);
        out += ']';
    }
    return out;
}

TEST(CommandLine, SplitsByTheWindowsRules)
{
    struct Case {
        std::u16string_view line;
        std::vector<std::u16string> words;
    };
    // Backslashes count only before a quote: three give one backslash and a literal quote, four
    // give two and a quote that opens a group. A doubled quote inside a group gives one quote and
    // the group goes on.
    const Case cases[] = {
        {u"", {}},
        {u"   \t ", {}},
        {u"prog", {u"prog"}},
        {u"  prog  a\tb  ", {u"prog", u"a", u"b"}},
        // The program name: quotes group, backslashes are literal.
        {u"\"C:\\Program Files\\x.exe\" -v", {u"C:\\Program Files\\x.exe", u"-v"}},
        {u"C:\\tools\\x.exe\\ a", {u"C:\\tools\\x.exe\\", u"a"}},
        {u"\"a\"b c", {u"a", u"b", u"c"}},
        {u"\"unclosed name", {u"unclosed name"}},
        // Arguments: the documented C run-time examples.
        {u"p \"a b c\" d e", {u"p", u"a b c", u"d", u"e"}},
        {u"p \"ab\\\"c\" \"\\\\\" d", {u"p", u"ab\"c", u"\\", u"d"}},
        {u"p a\\\\\\b d\"e f\"g h", {u"p", u"a\\\\\\b", u"de fg", u"h"}},
        {u"p a\\\\\\\"b c d", {u"p", u"a\\\"b", u"c", u"d"}},
        {u"p a\\\\\\\\\"b c\" d e", {u"p", u"a\\\\b c", u"d", u"e"}},
        {u"p a\"b\"\" c d", {u"p", u"ab\" c d"}},
        // Empty quoted arguments stay; an open quote runs to the end.
        {u"p \"\" x", {u"p", u"", u"x"}},
        {u"p \"open to end", {u"p", u"open to end"}},
        {u"p trailing\\", {u"p", u"trailing\\"}},
        // Shell characters mean nothing.
        {u"p a;b |c $HOME `x` >out", {u"p", u"a;b", u"|c", u"$HOME", u"`x`", u">out"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Show(SplitCommandLine(c.line)), Show(c.words)) << vn::win::Utf16ToUtf8(c.line);
    }
}

}  // namespace
