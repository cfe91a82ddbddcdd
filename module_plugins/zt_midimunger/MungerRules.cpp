/*
 * Parses rule text into Rule records and applies them to messages. ParseRuleFile sizes the table
 * and hands each line to ParseRule, which splits it, looks up both status words and reads the
 * numbers in their light. Matches then tests a message against the input side, and Transform
 * builds the output through MapData. Wildcards stay in the rule as 129 and are resolved only when
 * a message is tested or mapped.
 */
#include "module_plugins/zt_midimunger/MungerRules.h"

#include <array>
#include <cmath>
#include <limits>

namespace munger {

namespace {

constexpr std::string_view kDividers = ",;: \t\n\r";
constexpr int kRequiredTokens = 13;

struct Keyword {
    std::string_view text;
    int32_t status;
};
constexpr Keyword kKeywords[] = {
    {"NoteOff", kNoteOff},
    {"NoteOn", kNoteOn},
    {"KeyAft", kKeyAftertouch},
    {"Ctrl", kControl},
    {"ProgChg", kProgramChange},
    {"ChanAft", kChannelAftertouch},
    {"PitchB", kPitchBend},
    {"Discard", kDiscard},
    {"RPN", kRpn},
    {"NRPN", kNrpn},
    {"*", kWildcard},
};

bool SameIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

bool StatusOf(std::string_view token, int32_t& status)
{
    for (const Keyword& k : kKeywords) {
        if (SameIgnoringCase(token, k.text)) {
            status = k.status;
            return true;
        }
    }
    return false;
}

// The rule text's tokens, at most 15.
struct Tokens {
    std::array<std::string_view, 15> token{};
    int count = 0;
};

// A run of dividers counts as one, so an empty field does not hold its place: "1,,NoteOn" gives
// two tokens. The views point into text, which must outlive them.
Tokens Split(std::string_view text)
{
    Tokens t;
    size_t i = 0;
    while (t.count < static_cast<int>(t.token.size())) {
        i = text.find_first_not_of(kDividers, i);
        if (i == std::string_view::npos) break;
        const size_t end = text.find_first_of(kDividers, i);
        t.token[static_cast<size_t>(t.count++)] = text.substr(i, end == std::string_view::npos ? end : end - i);
        if (end == std::string_view::npos) break;
        i = end;
    }
    return t;
}

int32_t Channel(std::string_view token)
{
    if (token == "*") return kWildcard;
    const int32_t n = ReadInteger(token);
    // Messages count channels from 0, so "1" becomes 0 and "16" becomes 15. The lowest int is
    // passed through because subtracting 1 would overflow.
    return n == std::numeric_limits<int32_t>::min() ? n : n - 1;
}

// A data bound; program numbers count from 1 in rules.
int32_t Bound(std::string_view token, int32_t side_status)
{
    if (token == "*") return kWildcard;
    const int32_t n = ReadInteger(token);
    // A written 129 equals the wildcard and must not be shifted to 128. On a ProgChg side "1"
    // becomes 0; elsewhere it stays 1.
    return side_status == kProgramChange && n != kWildcard && n != std::numeric_limits<int32_t>::min() ? n - 1 : n;
}

char SwapMarker(std::string_view token)
{
    return token == "<" || token == ">" ? token[0] : 0;
}

}  // namespace

int32_t ReadInteger(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t value = 0;
    // One above the int maximum, so that "-2147483648" can reach the lowest int. Holding the value
    // after each digit also keeps the next multiplication by 10 well inside 64 bits.
    constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > kLimit) value = kLimit;
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<int32_t>::max()) value = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}

int32_t MapData(int32_t x, int32_t a, int32_t b, int32_t c, int32_t d)
{
    if (c == kWildcard || d == kWildcard) return x;
    // Equal input bounds would divide by zero below.
    if (c == d || a == b) return c;
    const double lo = a == kWildcard ? 0.0 : a;
    const double hi = b == kWildcard ? 127.0 : b;
    // The 0.5 makes a rising range round to the nearest: x = 100 from 0..127 to 0..10 gives 7.87 +
    // 0.5 = 8.37, hence 8.
    const double scaled = (x - lo) / (hi - lo) * (static_cast<double>(d) - c) + 0.5;
    // An open bound can still give a zero span: a = 127, b open and x = 127 make 0 / 0. The
    // negated comparison below catches that NaN before the integer cast, which would be undefined
    // for it.
    const double result = c + std::trunc(scaled);
    // Far outside any byte: held where the caller's limits hold it anyway.
    if (!(result > -1.0e9)) return -1000000000;
    if (result > 1.0e9) return 1000000000;
    return static_cast<int32_t>(result);
}

bool Rule::Matches(const Message& m, bool generated) const
{
    const bool status = m.status == status_in ||
                        ((m.status == kNrpnIncrement || m.status == kNrpnDecrement) && status_in == kNrpn) ||
                        ((m.status == kRpnIncrement || m.status == kRpnDecrement) && status_in == kRpn);
    if (!status || status_in == kWildcard) return false;
    if (channel_in != kWildcard && channel_in != m.channel) return false;
    const auto inside = [](int32_t v, int32_t lo, int32_t hi) {
        return (lo == kWildcard || v >= lo) && (hi == kWildcard || v <= hi);
    };
    if (!inside(m.data1, data1_min_in, data1_max_in) || !inside(m.data2, data2_min_in, data2_max_in)) return false;
    // The control changes of a parameter message pass through the rules again as generated;
    // turning them back into a parameter message would recurse without end.
    return !(generated && status_out >= kNrpn);
}

Message Rule::Transform(const Message& m) const
{
    Message out;
    out.time = m.time;
    out.status = status_out == kWildcard ? m.status : status_out;
    out.channel = channel_out == kWildcard ? m.channel : channel_out;
    // Both markers together exchange the data bytes. A moved byte is scaled from its own input
    // bounds to the output bounds of its new place.
    const bool from_data2 = swap1 == '<' || swap2 == '<';
    const bool from_data1 = swap1 == '>' || swap2 == '>';
    out.data1 = from_data2 ? MapData(m.data2, data2_min_in, data2_max_in, data1_min_out, data1_max_out)
                           : MapData(m.data1, data1_min_in, data1_max_in, data1_min_out, data1_max_out);
    out.data2 = from_data1 ? MapData(m.data1, data1_min_in, data1_max_in, data2_min_out, data2_max_out)
                           : MapData(m.data2, data2_min_in, data2_max_in, data2_min_out, data2_max_out);
    return out;
}

void ParseRule(std::string_view text, RuleTable& table, int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= table.rules.size()) return;
    Rule& r = table.rules[static_cast<size_t>(index)];
    // A text stops at a zero byte, as the pin's and the file's text do.
    if (const size_t zero = text.find('\0'); zero != std::string_view::npos) text = text.substr(0, zero);
    const Tokens t = Split(text);
    // StatusOf writes straight into the rule, so a bad second status word leaves the first already
    // stored; the reset below removes it along with any earlier rule.
    if (text.size() > kMaxRuleText || t.count < kRequiredTokens || !StatusOf(t.token[1], r.status_in) ||
        !StatusOf(t.token[8], r.status_out)) {
        r = Rule{};
        return;
    }
    r.channel_in = Channel(t.token[0]);
    r.data1_min_in = Bound(t.token[2], r.status_in);
    r.data1_max_in = Bound(t.token[3], r.status_in);
    r.data2_min_in = Bound(t.token[4], 0);
    r.data2_max_in = Bound(t.token[5], 0);
    // Any other word leaves the flag as it was.
    if (SameIgnoringCase(t.token[6], "y")) r.pass = 'Y';
    if (SameIgnoringCase(t.token[6], "n")) r.pass = 'N';
    r.channel_out = Channel(t.token[7]);
    r.data1_min_out = Bound(t.token[9], r.status_out);
    r.data1_max_out = Bound(t.token[10], r.status_out);
    r.data2_min_out = Bound(t.token[11], 0);
    r.data2_max_out = Bound(t.token[12], 0);
    r.swap1 = t.count > 13 ? SwapMarker(t.token[13]) : 0;
    r.swap2 = r.swap1 && t.count > 14 ? SwapMarker(t.token[14]) : 0;
    // Clearing a rule does not lower this; the walk simply finds no match there.
    if (index > table.highest) table.highest = index;
}

void ParseRuleFile(std::string_view bytes, RuleTable& table)
{
    // Counts a last line without a line feed too, but adds nothing after a final one. ParseRule
    // ignores an index outside the table, so the rules must exist before parsing.
    size_t lines = 0;
    for (size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\n' || i + 1 == bytes.size()) ++lines;
    table.rules.assign(lines, Rule{});
    table.highest = 0;
    size_t start = 0;
    for (size_t line = 0; line < lines; ++line) {
        size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) end = bytes.size();
        std::string_view text = bytes.substr(start, end - start);
        if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        ParseRule(text, table, static_cast<int32_t>(line));
        start = end + 1;
    }
}

}  // namespace munger
