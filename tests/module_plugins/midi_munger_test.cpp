// zt_midimunger in the headless engine: rules from its pins and from rule
// files, timed input against timed output, parameter sequences collected
// and sent again, and bad rule texts and files leaving rules inactive.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "testkit/MidiRig.h"
#include "tests/module_plugins/LibraryRig.h"

namespace {

using library_test::MakeModule;
using vn::testkit::MidiRig;
using vn::testkit::TimedMessage;

// Each test builds a fresh rig around one module, sets its pins, plays timed messages and compares
// the whole output list, sample offsets included. WithRules turns a list of rule texts into pin
// settings and passes them to Munge, which owns the rig for one case, so no rule or half-collected
// sequence carries over to the next. The file cases call Munge directly with a path from DataFile.
// The last test keeps a rig of its own because it must change a pin between two runs of the same
// engine.
const char16_t* const kId = u"ZT_MIDIMunger 1.2+";
constexpr int kBlock = 64;
// The values are the module's pin numbers, so the order is fixed. PN_RULE_1 stays last because
// later rules are reached by adding to it; a name after it would share the second rule's number.
enum Pin { PN_MIDI_IN, PN_MIDI_OUT, PN_SOURCE, PN_FILE, PN_RULE_1 };

using Settings = std::vector<std::pair<int, std::u16string>>;

// Pins are set before Start so that the rules are in force for the first message. The run lasts 4
// x 64 = 256 samples, so played offsets must stay below that. If the rig returns no module the
// result is empty, which fails the comparison, as no case here expects silence.
std::vector<TimedMessage> Munge(const Settings& settings, const std::vector<TimedMessage>& played)
{
    MidiRig rig(44100.0f, kBlock);
    ug_base* m = rig.Add(MakeModule(kId));
    if (!m) return {};
    rig.FeedMidi(m, PN_MIDI_IN);
    rig.CollectMidi(m, PN_MIDI_OUT);
    for (const auto& [pin, value] : settings) rig.SetValue(m, pin, value);
    rig.Start();
    auto out = rig.Run(4 * kBlock, played, {kBlock});
    // Having handled its input, the module must be asleep again by the end of the run. The check
    // does not stop the function, so the output is still compared.
    EXPECT_TRUE(m->IsIdle());
    return out;
}

std::vector<TimedMessage> WithRules(const std::vector<std::u16string>& rules, const std::vector<TimedMessage>& played)
{
    Settings s;
    // List order becomes pin order: the third rule goes to pin 4 + 2 = 6. The Discard case depends
    // on this, since its first rule must be met before its second.
    for (size_t i = 0; i < rules.size(); ++i) s.push_back({PN_RULE_1 + static_cast<int>(i), rules[i]});
    return Munge(s, played);
}

// Messages at the same offset are compared in list order too, so a case also fixes which of two
// simultaneous messages leaves first.
struct Case {
    const char* what;
    std::vector<std::u16string> rules;
    std::vector<TimedMessage> played;
    std::vector<TimedMessage> expected;
};

TEST(MidiMunger, RulesFromItsPinsRewriteMatchingMessages)
{
    // The fields are channel, type, data1 bounds and data2 bounds of the input, the pass flag,
    // then the same fields for the output. Channels count from 1 and * matches anything. Data2 96
    // gives 31 / 62 x 127 = 63.5, sent as 64. Data2 64 lies below the bounds and 0xE1 is channel
    // 2, so both of those bends pass unchanged.
    const std::u16string kBend = u"1,PitchB,*,*,65,127,N,*,Ctrl,5,5,0,127";
    // A * in an output field keeps the incoming value, and a message that no rule matches leaves
    // as it came. The overlong text is a valid rule of 35 characters plus 100 spaces; unpadded it
    // would move the note to channel 3, so the unchanged note shows that length alone disables it.
    const Case kCases[] = {
        {"no rules: everything passes",
         {},
         {{5, {0x90, 60, 100}}, {6, {0xE3, 1, 2}}},
         {{5, {0x90, 60, 100}}, {6, {0xE3, 1, 2}}}},
        // (data2 - 65) / 62 x 127, rounded; the bend itself is suppressed.
        {"pitch bend to control 5",
         {kBend},
         {{5, {0xE0, 0, 65}}, {6, {0xE0, 0, 96}}, {7, {0xE0, 0, 127}}, {8, {0xE0, 0, 64}}, {9, {0xE1, 0, 100}}},
         {{5, {0xB0, 5, 0}}, {6, {0xB0, 5, 64}}, {7, {0xB0, 5, 127}}, {8, {0xE0, 0, 64}}, {9, {0xE1, 0, 100}}}},
        {"pass flag Y: the output, then the message",
         {u"1,NoteOn,*,*,*,*,Y,2,NoteOn,*,*,*,*"},
         {{5, {0x90, 60, 100}}},
         {{5, {0x91, 60, 100}}, {5, {0x90, 60, 100}}}},
        {"Discard stops the walk",
         {u"*,NoteOn,60,60,*,*,N,*,Discard,*,*,*,*", u"*,NoteOn,*,*,*,*,N,5,NoteOn,*,*,*,*"},
         {{5, {0x90, 60, 100}}, {6, {0x92, 61, 100}}},
         {{6, {0x94, 61, 100}}}},
        {"program numbers count from 1",
         {u"1,ProgChg,1,1,*,*,N,1,ProgChg,5,5,*,*"},
         {{5, {0xC0, 0}}, {6, {0xC0, 1}}},
         {{5, {0xC0, 4}}, {6, {0xC0, 1}}}},
        {"two wildcard input bounds give the output minimum",
         {u"1,Ctrl,*,*,*,*,N,1,Ctrl,7,7,20,30"},
         {{5, {0xB0, 1, 99}}},
         {{5, {0xB0, 7, 20}}}},
        {"data1 from data2 and data2 from data1",
         {u"1,NoteOn,*,*,*,*,N,1,NoteOn,*,*,*,*,<,>"},
         {{5, {0x90, 60, 100}}},
         {{5, {0x90, 100, 60}}}},
        // Each byte held to its range: channel 17 is 16, data beyond 127 is 127.
        {"output bounds beyond MIDI's",
         {u"1,NoteOn,*,*,0,127,N,17,NoteOn,200,200,0,300", u"1,Ctrl,*,*,*,*,N,0,Ctrl,-9,-9,*,*"},
         {{5, {0x90, 60, 100}}, {6, {0xB0, 1, 2}}},
         {{5, {0x9F, 127, 127}}, {6, {0xB0, 0, 2}}}},
        {"a rule that does not parse is inactive, the others work",
         {u"1,Bend,*,*,*,*,N,1,Ctrl,1,1,*,*", u"1,NoteOn,*,*", u"1,NoteOff,*,*,*,*,N,3,NoteOff,*,*,*,*"},
         {{5, {0xE0, 0, 1}}, {6, {0x90, 1, 1}}, {7, {0x80, 1, 1}}},
         {{5, {0xE0, 0, 1}}, {6, {0x90, 1, 1}}, {7, {0x82, 1, 1}}}},
        {"a rule text over 127 characters is refused",
         {u"1,NoteOn,*,*,*,*,N,3,NoteOn,*,*,*,*" + std::u16string(100, u' ')},
         {{5, {0x90, 60, 100}}},
         {{5, {0x90, 60, 100}}}},
        {"system messages pass untouched",
         {u"*,*,*,*,*,*,N,*,Discard,*,*,*,*"},
         {{5, {0xF8}}, {6, {0xFA}}},
         {{5, {0xF8}}, {6, {0xFA}}}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(WithRules(c.rules, c.played), c.expected);
    }
}

TEST(MidiMunger, ParameterSequencesAreCollectedIntoOneMessage)
{
    // NRPN 99=1, 98=2, 6=3, 38=4: parameter 130, value 388.
    const std::vector<TimedMessage> kNrpn = {
        {10, {0xB0, 99, 1}}, {11, {0xB0, 98, 2}}, {12, {0xB0, 6, 3}}, {13, {0xB0, 38, 4}}};
    // All four carry offset 13, not their own times: they are held until controller 38 completes
    // the sequence.
    const std::vector<TimedMessage> kSentBack = {
        {13, {0xB0, 99, 1}}, {13, {0xB0, 98, 2}}, {13, {0xB0, 6, 3}}, {13, {0xB0, 38, 4}}};
    // The bounds are 14-bit numbers, high byte x 128 + low byte: 1 x 128 + 2 = 130 and 3 x 128 + 4
    // = 388.
    const std::u16string kNoteFor130 = u"*,NRPN,130,130,388,388,N,*,NoteOn,60,60,100,100";
    // The messages at 20 and 21 repeat 3 and 4, so they add nothing to the output. At 30 the low
    // byte makes the value 389, and controller 38 leaves alone.
    auto repeated = kNrpn;
    for (const TimedMessage& m :
         std::vector<TimedMessage>{{20, {0xB0, 6, 3}}, {21, {0xB0, 38, 4}}, {30, {0xB0, 38, 5}}})
        repeated.push_back(m);
    auto expected_repeats = kSentBack;
    expected_repeats.push_back({30, {0xB0, 38, 5}});
    // In the increment case controller 96 completes the sequence without a 38, and its amount, 1,
    // becomes the velocity through the * bounds. A flushed controller takes the offset of the
    // message that pushed it out, while 0xF8 passes at once and leaves the sequence pending.
    const Case kCases[] = {
        {"a matching rule", {kNoteFor130}, kNrpn, {{13, {0x90, 60, 100}}}},
        {"no matching rule: the same four controllers", {u"*,NRPN,131,131,*,*,N,*,NoteOn,1,1,1,1"}, kNrpn, kSentBack},
        // The unchanged address and data are not sent again.
        {"repeats", {}, repeated, expected_repeats},
        {"an increment",
         {u"*,NRPN,5,5,*,*,N,*,NoteOn,61,61,*,*"},
         {{10, {0xB0, 99, 0}}, {11, {0xB0, 98, 5}}, {12, {0xB0, 96, 1}}},
         {{12, {0x90, 61, 1}}}},
        // A note between the controllers: the pending ones go first, as they are.
        {"a note inside an unfinished sequence",
         {kNoteFor130},
         {{10, {0xB0, 99, 1}}, {11, {0xB0, 98, 2}}, {12, {0x90, 64, 90}}},
         {{12, {0xB0, 99, 1}}, {12, {0xB0, 98, 2}}, {12, {0x90, 64, 90}}}},
        {"a system message while a sequence is pending",
         {},
         {{10, {0xB0, 99, 1}}, {11, {0xF8}}, {12, {0x90, 64, 90}}},
         {{11, {0xF8}}, {12, {0xB0, 99, 1}}, {12, {0x90, 64, 90}}}},
        // The pending controller goes first; the other channel's passes as it is.
        {"a controller on another channel ends the sequence",
         {},
         {{10, {0xB0, 99, 1}}, {11, {0xB1, 99, 2}}},
         {{11, {0xB0, 99, 1}}, {11, {0xB1, 99, 2}}}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(WithRules(c.rules, c.played), c.expected);
    }
}

// The path starts at the source directory, so the working directory does not matter. Existence is
// not checked, which lets a case name a file that is absent.
std::u16string DataFile(const char* name)
{
    return CString::FromUtf8(std::string(VN_SOURCE_DIR) + "/tests/data/munger/" + name).str();
}

TEST(MidiMunger, RuleFilesGiveOneRulePerLineAndBadLinesStayInactive)
{
    struct FileCase {
        const char* file;
        std::vector<TimedMessage> played;
        std::vector<TimedMessage> expected;
    };
    const FileCase kCases[] = {
        // Lines end in CR LF or a bare LF; the line too long to be a rule
        // and the one that is no rule are inactive.
        {"rules_mixed_endings.txt",
         {{5, {0xC0, 0}}, {6, {0xB0, 7, 1}}, {7, {0x90, 60, 1}}, {8, {0x90, 61, 1}}},
         {{5, {0xC0, 4}}, {6, {0xB0, 7, 1}}, {8, {0x91, 62, 1}}}},
        // Out-of-range numbers are held; each byte sent stays in its range.
        {"rules_bad_numbers.txt", {{5, {0x90, 60, 5}}, {6, {0xB0, 1, 1}}}, {{5, {0x90, 0, 0}}, {6, {0xB0, 1, 1}}}},
        {"rules_binary.txt", {{5, {0x90, 60, 5}}}, {{5, {0x90, 60, 5}}}},
        {"no_such_file.txt", {{5, {0x90, 60, 5}}}, {{5, {0x90, 60, 5}}}},
    };
    for (const FileCase& c : kCases) {
        SCOPED_TRACE(c.file);
        // Source 1 selects the file instead of the rule pins, which stay at their defaults.
        EXPECT_EQ(Munge({{PN_SOURCE, u"1"}, {PN_FILE, DataFile(c.file)}}, c.played), c.expected);
    }
}

}  // namespace

namespace {

// A rule file named while the engine runs is read on the module's own
// thread and takes effect once read; messages meanwhile meet the old rules.
TEST(MidiMungerThreads, ARuleFileNamedWhileRunningTakesEffectOnceRead)
{
    MidiRig rig(44100.0f, kBlock);
    ug_base* m = rig.Add(MakeModule(kId));
    ASSERT_NE(m, nullptr);
    rig.FeedMidi(m, PN_MIDI_IN);
    rig.CollectMidi(m, PN_MIDI_OUT);
    rig.SetValue(m, PN_SOURCE, u"1");
    rig.SetValue(m, PN_FILE, DataFile("rules_mixed_endings.txt"));  // program 1 becomes 5
    rig.Start();
    // This proves that the first file is in force before the change, so a later 4 can only mean
    // the old rules.
    EXPECT_EQ(rig.Run(kBlock, {{rig.Now() + 1, {0xC0, 0}}}, {kBlock}), (std::vector<TimedMessage>{{1, {0xC0, 4}}}));
    const std::u16string next = DataFile("rules_program_nine.txt");
    // The size is in bytes, hence the count of characters times sizeof(char16_t).
    m->QueuePinEvent(rig.Now(), PN_FILE, DT_TEXT, next.data(), static_cast<int>(next.size() * sizeof(char16_t)));
    uint8_t program = 4;
    // The moment of the switch depends on another thread, so it is polled for, with a millisecond
    // of real time between blocks and at most 2000 tries.
    for (int i = 0; i < 2000 && program == 4; ++i) {
        const uint32_t now = rig.Now();
        const auto out = rig.Run(kBlock, {{now + 1, {0xC0, 0}}}, {kBlock});
        // During the switch a message may be neither lost nor doubled. This must stop the test, as
        // out[0] is read next.
        ASSERT_EQ(out.size(), 1u);
        program = out[0].bytes[1];
        if (program == 4) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Running out of tries leaves 4 here. A program passed through unchanged, 0, also ends the
    // loop and fails.
    EXPECT_EQ(program, 8);  // program 9, counted from 1
    EXPECT_TRUE(m->IsIdle());
}

}  // namespace
