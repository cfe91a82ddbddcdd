/*
 * Puts one MIDI message into words for the console. FormatMonitorLine writes the time and channel,
 * then AppendBody chooses the wording from the status byte and leaves 0xF0 and above to
 * AppendSystem. The line is first built in a local buffer, because only its finished length tells
 * whether it must be wrapped.
 */
#include "modules/midi/MidiMonitorText.h"

#include <algorithm>
#include <string_view>

#include "engine/ControllerNames.h"

namespace {

// The controller's name from its first "-" after the first character on,
// at most 20 characters; names without one whole. Unnamed numbers show as
// their number, three wide.
void AppendControllerName(int controller, MonitorLine& out) noexcept
{
    constexpr size_t kMaxName = 20;
    // The index is not checked here: AppendBody calls this only for controllers 0 to 127.
    const std::u16string_view name = controller_names::kNamed[static_cast<size_t>(controller)];
    if (name.empty()) {
        out.Decimal(controller, 3);
        return;
    }
    // Starting at index 1 passes over a leading dash. A name like "7 - Volume" would show as "-
    // Volume", the dash counting towards the 20 characters.
    const size_t dash = name.size() > 1 ? name.find(u'-', 1) : std::u16string_view::npos;
    if (dash == std::u16string_view::npos)
        out.Append(name);
    else
        out.Append(name.substr(dash, kMaxName));
}

void AppendSystem(int count, const uint8_t* bytes, uint8_t b1, uint8_t b2, MonitorLine& out) noexcept
{
    switch (bytes[0]) {
    case 0xF0: {
        out.Append(u"SX");
        // A message of 25 bytes shows its first 20 and then the dots; one of exactly 20 shows no
        // dots.
        const int shown = std::min(count, kMonitorSysexBytes);
        for (int i = 0; i < shown; ++i) out.Append(u' ').Hex(bytes[i], 2, true);
        if (count > kMonitorSysexBytes) out.Append(u"...");
        return;
    }
    case 0xF1:
        out.Append(u"F1 ").Hex(b1, 0, true).Append(u" (MTC QF)");
        return;
    case 0xF2:
        out.Append(u"F2 ").Hex(b1, 0, true).Hex(b2, 0, true).Append(u" (SPP)");
        return;
    case 0xF3:
        out.Append(u"F3 ").Hex(b1, 0, true).Append(u" (SS)");
        return;
    case 0xF6:
        out.Append(u"F6 - Tune Request");
        return;
    case 0xF8:
        out.Append(u"F8 - CLOCK");
        return;
    case 0xFA:
        out.Append(u"FA - CLOCK - Start");
        return;
    case 0xFB:
        out.Append(u"FB - CLOCK - Continue");
        return;
    case 0xFC:
        out.Append(u"FC - CLOCK - Stop");
        return;
    case 0xFE:
        out.Append(u"FE - Active Sensing");
        return;
    case 0xFF:
        out.Append(u"FF - System Reset");
        return;
    default:
        // Reached by 0xF4, 0xF5, 0xF7, 0xF9 and 0xFD.
        out.Append(u"SYSTEM (").Hex(bytes[0]).Append(u')');
        return;
    }
}

void AppendBody(int count, const uint8_t* bytes, MonitorLine& out) noexcept
{
    const uint8_t b0 = bytes[0];
    // The data bytes are read as 0 when the message is shorter.
    const uint8_t b1 = count > 1 ? bytes[1] : 0;
    const uint8_t b2 = count > 2 ? bytes[2] : 0;
    int kind = b0 & 0xF0;
    // As a missing byte reads as 0, a note on of only two bytes also prints as a note off.
    if (kind == 0x90 && b2 == 0) kind = 0x80;  // a note off in disguise
    switch (kind) {
    case 0x00:
        out.Append(u"Zeros bytes!");
        return;
    case 0x80:
        out.Append(u"Note Off (").Decimal(b1, 3).Append(u',').Decimal(b2, 3).Append(u')');
        return;
    case 0x90:
        out.Append(u"Note On  (").Decimal(b1, 3).Append(u',').Decimal(b2, 3).Append(u')');
        return;
    case 0xA0:
        out.Append(u"Poly After-touch (").Decimal(b1).Append(u", ").Decimal(b2).Append(u')');
        return;
    case 0xB0:
        if (b1 > 127) {
            out.Append(u"Cntlr: ILEGAL CNTRLR");
            return;
        }
        out.Append(u"CC").Decimal(b1).Append(u' ').Decimal(b2).Append(u' ');
        AppendControllerName(b1, out);
        return;
    case 0xC0:
        // Programs are counted from 1 here, so data byte 0 prints as 1 and 127 as 128.
        out.Append(u"Prg change (").Decimal(b1 + 1, 3).Append(u')');
        return;
    case 0xD0:
        out.Append(u"Channel Pressure (").Decimal(b1, 3).Append(u')');
        return;
    case 0xE0: {
        constexpr int kCentre = 8192;
        constexpr double kStep = 1.0 / 8192.0;
        // The second data byte holds the upper seven bits. Bytes 0 and 64 give 0, printed as
        // "(000) 0.000"; 0 and 0 give -8192, printed as "(-8192) -1.000". The top value 8191
        // rounds to 1.000.
        const int v = b2 * 128 + b1 - kCentre;
        out.Append(u"Bender (").Decimal(v, 0, false, 3).Append(u") ").Fixed3(v * kStep);
        return;
    }
    case 0xF0:
        AppendSystem(count, bytes, b1, b2, out);
        return;
    default:  // a data byte where the status should be
        out.Append(u"Byte = ").Hex(static_cast<uint32_t>(b0 & 0xF0), 2).Append(u' ').Hex(b1, 2);
        out.Append(u' ').Hex(b2, 2);
        return;
    }
}

}  // namespace

void FormatMonitorLine(uint32_t time, uint32_t rate, int count, const uint8_t* bytes, MonitorLine& out) noexcept
{
    out.Clear();
    // The line is already cleared, so bad input leaves it empty, without even a line feed.
    if (count <= 0 || !bytes) return;
    MonitorLine line;
    // Keeps the divisions below from dividing by zero.
    if (rate == 0) rate = 1;
    // The part after the plus sign is in samples, not a decimal fraction: time 2690200 at rate
    // 44100 is 61 seconds and 100 samples, printed as "1:01+00100".
    const uint32_t seconds = time / rate;
    line.Decimal(seconds / 60).Append(u':').Decimal(seconds % 60, 2, true).Append(u'+');
    line.Decimal(time % rate, 5, true).Append(u' ');
    // From 0xF0 up the low four bits are part of the message type, so no channel is shown.
    if (bytes[0] < 0xF0) line.Append(u'C').Decimal((bytes[0] & 0x0F) + 1, 2).Append(u' ');
    AppendBody(count, bytes, line);
    const std::u16string_view text = line.View();
    // The cut is made at column 40 even inside a word: 45 characters become 40, a line feed, 28
    // spaces and the last 5. A line of exactly 40 stays whole.
    if (text.size() > kMonitorWrapColumn) {
        out.Append(text.substr(0, kMonitorWrapColumn)).Append(u'\n').Spaces(kMonitorWrapIndent);
        out.Append(text.substr(kMonitorWrapColumn));
    } else {
        out.Append(text);
    }
    out.Append(u'\n');
}
