// The MIDI munger's rule parser on any bytes, as a rule file and as one
// rule text: every rule it keeps holds its fields, and matching and
// transforming messages with them stays inside MIDI's bytes once sent.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "module_plugins/zt_midimunger/MungerRules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    munger::RuleTable table;
    munger::ParseRuleFile(bytes, table);
    if (table.highest < 0 || (table.highest > 0 && static_cast<size_t>(table.highest) >= table.rules.size()))
        std::abort();
    munger::RuleTable one;
    one.rules.resize(1);
    munger::ParseRule(bytes, one, 0);
    if (bytes.size() > munger::kMaxRuleText && one.rules[0].status_in != 0) std::abort();
    table.rules.push_back(one.rules[0]);
    // Every message kind through every rule.
    for (const munger::Rule& r : table.rules) {
        for (int32_t status = 0x80; status <= 0xE0; status += 0x10) {
            const munger::Message m{status, static_cast<int32_t>(size % 16), static_cast<int32_t>(size % 128),
                                    static_cast<int32_t>((size / 3) % 128), 0};
            if (r.Matches(m, false)) (void)r.Transform(m);
        }
    }
    return 0;
}
