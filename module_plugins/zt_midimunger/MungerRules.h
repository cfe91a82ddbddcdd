#pragma once
// The munger's rules: the rule text of a pin or of one line of a rule file,
// the table of rules, and what a rule does to a message. A rule reads
//
//   channel in, status in, data1 min, data1 max, data2 min, data2 max, pass,
//   channel out, status out, data1 min, data1 max, data2 min, data2 max [, < or > [, < or >]]
//
// divided by any run of commas, semicolons, colons, blanks, tabs and line
// ends. "*" is a wildcard; channels count 1 to 16; program numbers in the
// bounds of a ProgChg side count from 1. A rule that does not parse is
// cleared and never matches. No thread of its own; no shared state.
#include <cstdint>
#include <string_view>
#include <vector>

namespace munger {

// Status codes of rules and messages: the MIDI status nibbles and these.
enum Status : int32_t {
    kDiscard = 0,
    kWildcard = 129,  // also the wildcard of every numeric field
    kNrpn = 300,      // a 14-bit parameter message: data1 the parameter, data2 the value
    kNrpnIncrement = 301,
    kNrpnDecrement = 302,
    kRpn = 303,
    kRpnIncrement = 304,
    kRpnDecrement = 305,
};
inline constexpr int32_t kNoteOff = 0x80;
inline constexpr int32_t kNoteOn = 0x90;
inline constexpr int32_t kKeyAftertouch = 0xA0;
inline constexpr int32_t kControl = 0xB0;
inline constexpr int32_t kProgramChange = 0xC0;
inline constexpr int32_t kChannelAftertouch = 0xD0;
inline constexpr int32_t kPitchBend = 0xE0;

// A rule text longer than this is refused (the rule stays cleared).
inline constexpr size_t kMaxRuleText = 127;
// A rule file larger than this is not read (the current rules stay).
inline constexpr size_t kMaxRuleFileBytes = 1 << 20;

struct Message {
    int32_t status = 0;  // nibble or code, never with the channel
    int32_t channel = 0;
    int32_t data1 = 0;
    int32_t data2 = 0;
    uint32_t time = 0;  // sample clock
};

inline bool IsParameterCode(int32_t status)
{
    return status >= kNrpn && status <= kRpnDecrement;
}

struct Rule {
    int32_t channel_in = 0;
    int32_t status_in = 0;  // 0: the cleared rule, which never matches
    int32_t data1_min_in = 0, data1_max_in = 0, data2_min_in = 0, data2_max_in = 0;
    char pass = 0;  // 'N' stops the walk after this rule; 'Y' or 0 lets the message pass too
    int32_t channel_out = 0;
    int32_t status_out = 0;
    int32_t data1_min_out = 0, data1_max_out = 0, data2_min_out = 0, data2_max_out = 0;
    char swap1 = 0, swap2 = 0;  // '<': data1 from data2; '>': data2 from data1

    // m matches; `generated`: m is the module's own (a rule making a
    // parameter message does not match it).
    bool Matches(const Message& m, bool generated) const;
    // The message this rule makes of m (bounds not yet held to MIDI's).
    Message Transform(const Message& m) const;
};

struct RuleTable {
    std::vector<Rule> rules;
    int32_t highest = 0;  // rules 0 ... highest are applied, in order
};

// Parses the text into rule `index` of the table (which must exist); a
// text that does not parse leaves it cleared. A complete parse raises the
// table's highest index to `index`. Text from a pin or a file: any bytes.
void ParseRule(std::string_view text, RuleTable& table, int32_t index);
// A rule file: one rule per line (a line feed ends a line, a carriage
// return before it is cut), each line a rule, cleared when it does not
// parse.
void ParseRuleFile(std::string_view bytes, RuleTable& table);

// C's atoi without its overflow: optional sign and digits after leading
// blanks, held to the int range; 0 when the text starts with no number.
int32_t ReadInteger(std::string_view text);

// Data byte x mapped from input bounds (a, b) to output bounds (c, d).
int32_t MapData(int32_t x, int32_t a, int32_t b, int32_t c, int32_t d);

}  // namespace munger
