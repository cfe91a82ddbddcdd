/*
 * Splits a command line in one forward pass over a single index. The program name is cut out first
 * under its simpler rule, then a loop builds each argument from backslash runs, quotes and plain
 * characters. Malformed input is not reported: an unclosed quote runs to the end of the line.
 */
#include "platform/win/CommandLine.h"

namespace vn::win {
namespace {

constexpr bool IsBlank(char16_t c) noexcept
{
    return c == u' ' || c == u'\t';
}

}  // namespace

std::vector<std::u16string> SplitCommandLine(std::u16string_view line)
{
    std::vector<std::u16string> words;
    std::size_t i = 0;
    const std::size_t n = line.size();
    while (i < n && IsBlank(line[i])) ++i;
    if (i == n) return words;

    // The program name.
    std::u16string program;
    if (line[i] == u'"') {
        ++i;
        while (i < n && line[i] != u'"') program.push_back(line[i++]);
        if (i < n) ++i;  // the closing quote
    } else {
        while (i < n && !IsBlank(line[i])) program.push_back(line[i++]);
    }
    words.push_back(std::move(program));

    // The arguments.
    for (;;) {
        while (i < n && IsBlank(line[i])) ++i;
        if (i == n) break;
        std::u16string word;
        bool quoted = false;
        while (i < n && (quoted || !IsBlank(line[i]))) {
            char16_t c = line[i];
            if (c == u'\\') {
                // The whole run is counted first because its meaning depends on the next
                // character: three backslashes before a quote give one backslash and a literal
                // quote, but before a letter they stay three.
                std::size_t count = 0;
                while (i < n && line[i] == u'\\') {
                    ++count;
                    ++i;
                }
                if (i < n && line[i] == u'"') {
                    word.append(count / 2, u'\\');
                    if (count % 2 == 1) {
                        word.push_back(u'"');
                        ++i;
                    }
                    // An even count leaves the quote to the branch below.
                } else {
                    word.append(count, u'\\');
                }
            } else if (c == u'"') {
                if (quoted && i + 1 < n && line[i + 1] == u'"') {
                    word.push_back(u'"');
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else {
                word.push_back(c);
                ++i;
            }
        }
        // Pushed even when empty, so that a bare pair of quotes passes an empty argument.
        words.push_back(std::move(word));
    }
    return words;
}

}  // namespace vn::win
