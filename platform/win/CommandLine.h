#pragma once
// Splitting a command line by the Windows rules, for starting programs
// without a shell. Any thread.
//
// The program name (first word) ends at the first space or tab, or, when it
// starts with a double quote, at the next double quote (no escapes in it).
// The arguments after it follow the C run-time rules: spaces and tabs divide
// them outside quotes; 2n backslashes before a double quote give n
// backslashes and the quote opens or closes a quoted part; 2n+1 backslashes
// before a double quote give n backslashes and a literal quote; inside a
// quoted part, two double quotes give one literal quote; other backslashes
// are literal.

#include <string>
#include <string_view>
#include <vector>

namespace vn::win {

// Leading white space is skipped; an empty or blank line gives no words.
std::vector<std::u16string> SplitCommandLine(std::u16string_view line);

}  // namespace vn::win
