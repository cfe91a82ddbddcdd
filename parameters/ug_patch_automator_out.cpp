/*
 * Turns a parameter value of 0 to 1 into MIDI messages. SendAutomation wakes the module, scales
 * the value to 7 and 14 bits and branches on the automation type: controllers, RPN and NRPN go
 * through SendController, which checks the connection and the time order, while SysEx, pitch bend
 * and pressure are built on the spot and sent directly. Both routes set last_send_time_, and a
 * controller stamped before that time is dropped.
 */
#include "parameters/ug_patch_automator_out.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/MidiHelpers.h"
#include "engine/UPlug.h"
#include "parameters/AutomationId.h"
#include "parameters/ug_patch_automator.h"

namespace {
// value + 0.5 truncated, for x in 0..1 (anything else is clamped first).
int Round(float x, int scale) noexcept
{
    // NaN and both infinities become 0, so positive infinity does not end up at full scale; the
    // clamp sees finite values only.
    if (!std::isfinite(x)) x = 0.0f;
    x = std::clamp(x, 0.0f, 1.0f);
    return static_cast<int>(x * static_cast<float>(scale) + 0.5f);
}

int HexNibble(char16_t c) noexcept
{
    // Upper case only: a to f answer -1, which BuildSysex skips like a space.
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}
}  // namespace

ug_patch_automator_out::ug_patch_automator_out()
{
    SetProcessFunction(&ug_base::TrySleep);
}

void ug_patch_automator_out::Open()
{
    midi_out_.plug = PlugAt(PN_MIDI_OUT);
    ug_base::Open();
}

bool ug_patch_automator_out::TakeSendTime(uint32_t time) noexcept
{
    Wake();
    if (time < last_send_time_ || time < sample_clock) return false;
    last_send_time_ = time;
    return true;
}

void ug_patch_automator_out::SendControlChange(uint32_t time, int controller, int value14) noexcept
{
    const uint8_t status = static_cast<uint8_t>(0xB0 + Channel());
    const uint8_t first[3] = {status, static_cast<uint8_t>(controller & 0x7F),
                              static_cast<uint8_t>((value14 >> 7) & 0x7F)};
    midi_out_.Send(time, first, 3);
    // A parameter number needs both halves: NRPN 300 goes out as controller 99 with 2, then 98
    // with 44. Other controllers send the upper seven bits only.
    if (controller == CC_NRPN_MSB || controller == CC_RPN_MSB) {
        const uint8_t second[3] = {status, static_cast<uint8_t>((controller - 1) & 0x7F),
                                   static_cast<uint8_t>(value14 & 0x7F)};
        midi_out_.Send(time, second, 3);
    }
}

void ug_patch_automator_out::SendController(uint32_t time, int controller, int number, float x) noexcept
{
    if (controller < 0 || !midi_out_.plug || !midi_out_.plug->HasConnectors() || !(flags & UGF_OPEN)) return;
    if (!TakeSendTime(time)) return;
    if (controller == CC_NRPN_MSB || controller == CC_RPN_MSB) {
        SendControlChange(time, controller, number);
        SendControlChange(time, CC_DATA_MSB, Round(x, 16383));
    } else {
        // 16256 is 127 * 128, so x = 1 gives exactly 127 after the shift by seven, and x = 0.5
        // gives 8128, sent as 63.
        SendControlChange(time, controller, Round(x, 16256));
    }
}

int ug_patch_automator_out::BuildSysex(std::u16string_view text, int b7, int b14, int channel, uint8_t* out) noexcept
{
    // Characters pair up into bytes, high nibble first. Unrecognised ones are skipped without
    // breaking a pair, and a lone last nibble is dropped. With b7 = 100 the text F0 vv gives the
    // bytes F0 64.
    int count = 0;
    int high = -1;  // pending high nibble
    for (char16_t c : text) {
        if (count >= kMaxSysexBytes) break;
        const bool as_high = high < 0;
        int nibble = HexNibble(c);
        switch (c) {
        case u'v':
            // The high half keeps three bits, so that a pair vv stays below 0x80 as a MIDI data
            // byte must.
            nibble = as_high ? (b7 >> 4) & 7 : b7 & 0xF;
            break;
        case u'L':
            nibble = as_high ? (b14 >> 4) & 7 : b14 & 0xF;
            break;
        case u'M':
            nibble = as_high ? (b14 >> 11) & 7 : (b14 >> 7) & 0xF;
            break;
        case u'm':
            nibble = channel & 0xF;
            break;
        case u'S': {
            int sum = 0;
            // count moves only when a byte is complete, so both letters of a pair SS see the same
            // sum. Bytes 40 00 7F 05 (hex) from index 5 on sum to 196, which leaves 68, and k = 60
            // brings the total to 256, a multiple of 128.
            for (int i = 5; i < count; ++i) sum += out[i];
            const int k = (128 - (sum & 0x7F)) & 0x7F;
            nibble = as_high ? (k >> 4) & 7 : k & 0xF;
            break;
        }
        default:
            break;
        }
        if (nibble < 0) continue;
        if (as_high) {
            high = nibble;
        } else {
            out[count++] = static_cast<uint8_t>(high << 4 | nibble);
            high = -1;
        }
    }
    return count;
}

void ug_patch_automator_out::SendAutomation(float x, int32_t automation_id, std::u16string_view sysex,
                                            bool sweep) noexcept
{
    if (sweep && !(patch_automator && patch_automator->SendAllOnPatchChange())) return;
    const int c = Channel();
    const int type = AutomationType(automation_id);
    const int number = automation_id & 0x3FFF;
    const int b14 = Round(x, 16383);
    const int b7 = Round(x, 127);
    // Awake first: a sleeping module's clock is brought up to the engine's.
    Wake();
    const uint32_t clock = sample_clock;
    switch (type) {
    case AT_CONTROL_CHANGE:
        SendController(clock, automation_id & 0x7F, 0, x);
        return;
    case AT_RPN:
        SendController(clock, CC_RPN_MSB, number, x);
        return;
    case AT_NRPN:
        SendController(clock, CC_NRPN_MSB, number, x);
        return;
    case AT_SYSEX:
    case AT_PITCH_BEND:
    case AT_CHANNEL_PRESSURE:
    case AT_VOICE_AFTERTOUCH:
        break;
    default:
        return;
    }
    last_send_time_ = clock;
    switch (type) {
    case AT_SYSEX: {
        std::array<uint8_t, kMaxSysexBytes> bytes{};
        const int count = BuildSysex(sysex, b7, b14, c, bytes.data());
        if (count > 0) midi_out_.Send(clock, bytes.data(), count);
        break;
    }
    case AT_PITCH_BEND: {
        // Low seven bits first: x = 0.5 gives 8192, sent as 0x00 0x40, the centre position.
        const uint8_t m[3] = {static_cast<uint8_t>(0xE0 + c), static_cast<uint8_t>(b14 & 0x7F),
                              static_cast<uint8_t>((b14 >> 7) & 0x7F)};
        midi_out_.Send(clock, m, 3);
        break;
    }
    case AT_CHANNEL_PRESSURE: {
        const uint8_t m[2] = {static_cast<uint8_t>(0xD0 + c), static_cast<uint8_t>(b7 & 0x7F)};
        midi_out_.Send(clock, m, 2);
        break;
    }
    // Only voice aftertouch can arrive here; the low seven bits of the id are the note.
    default: {
        const uint8_t m[3] = {static_cast<uint8_t>(0xA0 + c), static_cast<uint8_t>(automation_id & 0x7F),
                              static_cast<uint8_t>(b7 & 0x7F)};
        midi_out_.Send(clock, m, 3);
        break;
    }
    }
}

void ug_patch_automator_out::SendProgramChange(int program) noexcept
{
    Wake();
    const uint8_t m[2] = {0xC0, static_cast<uint8_t>(program & 0x7F)};
    midi_out_.Send(sample_clock, m, 2);
}
