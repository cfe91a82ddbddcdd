// "KeyBoard" (processing half): panel key events become notes; and the lines
// "MIDI Monitor" prints for each kind of message, with the "prnt" messages
// that carry them to its console.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/FourCharCode.h"
#include "modules/midi/MidiMonitorText.h"
#include "modules/midi/ug_midi_keyboard.h"
#include "modules/midi/ug_midi_monitor.h"
#include "platform/win/Utf8.h"
#include "testkit/MidiRig.h"

using vn::testkit::MidiRig;
using vn::testkit::TimedMessage;

namespace {

// Queues what the panel would send: a UI notification with a key code and key number, stamped with
// the sample at which it is due.
void Notify(ug_base* m, uint32_t time, int code, int value)
{
    m->AddEvent(m->NewEvent(time, UET_UI_NOTIFY, code, value));
}

TEST(KeyBoard, KeysBecomeNotesOnItsChannelInPressOrder)
{
    MidiRig rig(44100.0f, 64);
    auto* kb = rig.Add(new ug_midi_keyboard());
    rig.CollectMidi(kb, ug_midi_keyboard::PN_MIDI_OUT);
    // The pin counts from 0, so "15" gives the status bytes 0x9F and 0x8F below.
    rig.SetValue(kb, ug_midi_keyboard::PN_CHANNEL, u"15");  // "16"
    rig.Start();
    // Lets the module start up and fall asleep, so the notifications that follow must wake it. It
    // also brings the clock to 128, still before the first event at 200.
    rig.Run(128);
    EXPECT_TRUE(kb->IsIdle());
    Notify(kb, 200, ug_midi_keyboard::UI_KEY_DOWN, 60);
    Notify(kb, 200, ug_midi_keyboard::UI_KEY_DOWN, 64);
    Notify(kb, 300, ug_midi_keyboard::UI_KEY_UP, 60);
    Notify(kb, 310, ug_midi_keyboard::UI_KEY_UP, -1);  // no key: nothing
    // Key numbers are cut to 7 bits: 133 becomes note 5.
    Notify(kb, 320, ug_midi_keyboard::UI_KEY_DOWN, 128 + 5);
    const auto out = rig.Run(512, {}, {64});
    // Note ons carry the fixed velocity 90 and note offs 64. The two keys pressed at sample 200
    // keep the order in which they were queued.
    const std::vector<TimedMessage> expected{
        {200, {0x9F, 60, 90}}, {200, {0x9F, 64, 90}}, {300, {0x8F, 60, 64}}, {320, {0x9F, 5, 90}}};
    EXPECT_EQ(out, expected);
    EXPECT_TRUE(kb->IsIdle());
}

// The bytes of a message, its time in samples at 44100 Hz and the exact line expected, line breaks
// included.
struct LineCase {
    std::vector<uint8_t> bytes;
    uint32_t time;
    const char* line;
};

// The time is minutes, seconds and leftover samples: 61 * 44100 + 5 prints as 1:01+00005. Channels
// and programs print from 1. The bender prints its distance from 8192 and that distance divided by
// 8192: bytes 00 48 give 72 * 128 = 9216, so 1024 and 0.125. A note on of velocity 0 prints as a
// note off. A first byte below 0x80 is split into its high half and a channel: 0x35 gives "30" and
// channel 6.
const LineCase kLines[] = {
    {{0x90, 60, 100}, 2 * 44100, "0:02+00000 C 1 Note On  ( 60,100)\n"},
    {{0x90, 60, 0}, 0, "0:00+00000 C 1 Note Off ( 60,  0)\n"},
    {{0x8F, 7, 64}, 61 * 44100 + 5, "1:01+00005 C16 Note Off (  7, 64)\n"},
    {{0xA3, 61, 20}, 12, "0:00+00012 C 4 Poly After-touch (61, 20)\n"},
    {{0xB0, 7, 100}, 0, "0:00+00000 C 1 CC7 100 - Volume\n"},
    {{0xB0, 3, 1}, 0, "0:00+00000 C 1 CC3 1 3\n"},  // the list names it "3"
    {{0xC9, 0}, 0, "0:00+00000 C10 Prg change (  1)\n"},
    {{0xD0, 9}, 0, "0:00+00000 C 1 Channel Pressure (  9)\n"},
    {{0xE0, 0x00, 0x40}, 0, "0:00+00000 C 1 Bender (000) 0.000\n"},
    {{0xE0, 0x00, 0x00}, 0, "0:00+00000 C 1 Bender (-8192) -1.000\n"},
    {{0xE0, 0x00, 0x48}, 0, "0:00+00000 C 1 Bender (1024) 0.125\n"},
    {{0xE0, 0x00, 0x42}, 0, "0:00+00000 C 1 Bender (256) 0.031\n"},
    {{0x35, 0x12, 0x34}, 0, "0:00+00000 C 6 Byte = 30 12 34\n"},
    {{0x00, 0x00, 0x00}, 0, "0:00+00000 C 1 Zeros bytes!\n"},
    {{0xF1, 0x3A}, 0, "0:00+00000 F1 3A (MTC QF)\n"},
    {{0xF2, 0x01, 0x0B}, 0, "0:00+00000 F2 1B (SPP)\n"},
    {{0xF3, 0x05}, 0, "0:00+00000 F3 5 (SS)\n"},
    {{0xF6}, 0, "0:00+00000 F6 - Tune Request\n"},
    {{0xF8}, 0, "0:00+00000 F8 - CLOCK\n"},
    {{0xFA}, 0, "0:00+00000 FA - CLOCK - Start\n"},
    {{0xFB}, 0, "0:00+00000 FB - CLOCK - Continue\n"},
    {{0xFC}, 0, "0:00+00000 FC - CLOCK - Stop\n"},
    {{0xFE}, 0, "0:00+00000 FE - Active Sensing\n"},
    {{0xFF}, 0, "0:00+00000 FF - System Reset\n"},
    {{0xF9}, 0, "0:00+00000 SYSTEM (f9)\n"},
    {{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}, 0, "0:00+00000 SX F0 7E 7F 09 01 F7\n"},
    // The name from its dash, 20 characters at most; longer than 40
    // characters: wrapped once, the rest indented by 28.
    {{0xB0, 16, 127}, 0, "0:00+00000 C 1 CC16 127 - General Purpos\n                            e Sl\n"},
};

TEST(MidiMonitorText, EveryKindOfMessageHasItsLine)
{
    for (const LineCase& c : kLines) {
        MonitorLine line;
        FormatMonitorLine(c.time, 44100, static_cast<int>(c.bytes.size()), c.bytes.data(), line);
        EXPECT_EQ(vn::win::Utf16ToUtf8(line.View()), c.line);
    }
}

TEST(MidiMonitorText, LongSystemExclusiveShowsTwentyBytesThenDots)
{
    // 30 bytes, ten more than the line shows: the F0 and nineteen 11s appear, and the closing F7
    // falls into the dots.
    std::vector<uint8_t> sysex(30, 0x11);
    sysex.front() = 0xF0;
    sysex.back() = 0xF7;
    MonitorLine line;
    FormatMonitorLine(0, 44100, static_cast<int>(sysex.size()), sysex.data(), line);
    std::string expected = "0:00+00000 SX F0";
    for (int i = 1; i < 20; ++i) expected += " 11";
    expected += "...";
    // The unwrapped text is 76 characters: 16 up to "F0", 57 for the nineteen bytes and 3 dots. It
    // is broken once after 40, and the remaining 36 follow the indent without a second break.
    expected = expected.substr(0, 40) + "\n" + std::string(28, ' ') + expected.substr(40) + "\n";
    EXPECT_EQ(vn::win::Utf16ToUtf8(line.View()), expected);
}

// The text of a "prnt" payload: int32 count, then that many UTF-16 units.
std::string PrntText(const GuiMessage& m)
{
    int32_t count = 0;
    // Copied out byte by byte, since the payload is a plain run of bytes with no promise of
    // alignment for an int32 or a UTF-16 unit.
    std::memcpy(&count, m.payload.data(), 4);
    std::u16string text(static_cast<size_t>(count), u'\0');
    std::memcpy(text.data(), m.payload.data() + 4, text.size() * 2);
    return vn::win::Utf16ToUtf8(text);
}

TEST(MidiMonitor, PrintsSoundOnThenALinePerMessageToItsOwnConsole)
{
    MidiRig rig;
    auto* mon = rig.Add(new ug_midi_monitor());
    rig.FeedMidi(mon, ug_midi_monitor::PN_MIDI_IN);
    // The notes sent below are on channels 1 and 6, neither of which this setting names, and both
    // are still printed.
    rig.SetValue(mon, ug_midi_monitor::PN_CHANNEL, u"3");  // selects nothing
    rig.Start();
    rig.Run(44100 * 2 + 512, {{44100 * 2, {0x90, 60, 100}}, {44100 * 2 + 7, {0x95, 1, 1}}});
    std::vector<std::string> texts;
    for (const GuiMessage& m : rig.Harness().TakeGuiMessages()) {
        ASSERT_EQ(m.id, MakeFourCC("prnt"));
        EXPECT_EQ(m.handle, mon->handle);
        // Count plus two bytes per unit and nothing after it. The UTF-8 length can stand for the
        // number of units because these texts are plain ASCII.
        ASSERT_EQ(m.payload.size(), 4 + 2 * PrntText(m).size());
        texts.push_back(PrntText(m));
    }
    // "Sound ON" comes from the start, ahead of any message, and has no line break of its own.
    const std::vector<std::string> expected{"Sound ON", "0:02+00000 C 1 Note On  ( 60,100)\n",
                                            "0:02+00007 C 6 Note On  (  1,  1)\n"};
    EXPECT_EQ(texts, expected);
    EXPECT_TRUE(mon->IsIdle());
}

TEST(MidiMonitor, DropsLinesWhileTheConsoleQueueIsFullAndSaysHowMany)
{
    MidiRig rig;
    auto* mon = rig.Add(new ug_midi_monitor());
    rig.FeedMidi(mon, ug_midi_monitor::PN_MIDI_IN);
    rig.Start();
    std::vector<TimedMessage> flood;
    // One message per sample, all within a single run, so nobody empties the console queue while
    // the lines pile up.
    for (uint32_t t = 0; t < 400; ++t) flood.push_back({100 + t, {0x90, 60, 100}});
    rig.Run(1024, flood);
    // Taking the messages also empties the queue, which is what allows the monitor to print again
    // in the second run.
    const auto first = rig.Harness().TakeGuiMessages();
    // Makes sure the flood did overfill the queue; otherwise the sums below would prove nothing.
    ASSERT_GT(mon->DroppedLines(), 0);
    // Kept aside, because the monitor's own count returns to 0 once it has reported it.
    const int dropped = mon->DroppedLines();
    ASSERT_LT(first.size(), 401u);
    // Each of the 400 messages is either shown or counted as dropped, so no line vanishes
    // unreported.
    EXPECT_EQ(first.size() - 1 + static_cast<size_t>(dropped), 400u);  // "Sound ON" and the lines shown
    // The monitor reports the loss with the next message it prints, so this one note off yields
    // two texts: the count first, then its own line.
    rig.Run(1024, {{rig.Now() + 10, {0x80, 60, 0}}});
    const auto second = rig.Harness().TakeGuiMessages();
    ASSERT_EQ(second.size(), 2u);
    std::string note = "(";
    note += std::to_string(dropped);
    note += " lines not shown)\n";
    EXPECT_EQ(PrntText(second[0]), note);
    EXPECT_EQ(mon->DroppedLines(), 0);
}

}  // namespace
