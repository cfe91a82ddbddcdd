#pragma once
// Names of the MIDI controllers, and the enumeration list of a
// controller-number pin, both made at compile time from one list.
#include <array>
#include <cstddef>
#include <string_view>

#include "platform/text/CString.h"

inline constexpr int kControllerCount = 128;

namespace controller_names {

// Items divided by ","; "name=number" restarts the running number. A number
// that the list does not name shows as the number, three characters wide.
inline constexpr std::u16string_view kControllerList =
    u"<none>=-1,0 - Bank Select,1 - Mod Wheel,2 - Breath,3,4 - Foot pedal,5 - Portamento Time,"
    u"6 - Data Entry Slider,7 - Volume,8 - Balance,9,10 - Pan,11 - Expression,12 - Effect 1 Control,"
    u"13 - Effect 2 Control,14,15,16 - General Purpose Slider,17 - General Purpose Slider,"
    u"18 - General Purpose Slider,19 - General Purpose Slider,20,21,22,23,24,25,26,27,28,29,30,31,32,"
    u"33 - Mod Wheel LSB=33,34 - Breath LSB,35 - LSB,36 - Foot LSB,37 - Portamento Time LSB,"
    u"38 - Data Entry Slider LSB,39 - Volume LSB,40 - Balance LSB,41,42 - Pan LSB=42,43 - Expression LSB,"
    u"44 - Effect 1 LSB,45 - Effect 2 LSB,46,47,48 - General Purpose LSB=48,49 - General Purpose LSB,"
    u"50 - General Purpose LSB,51 - General Purpose LSB,52,53,54,55,56,57,58,59,60,61,62,63,"
    u"64 - Hold Pedal=64,65 - Portamento,66 - Sustenuto,67 - Soft pedal,68 - Legato,69 - Hold 2 Pedal,"
    u"70 - Sound Variation,71 - Sound Timbre,72 - Release Time,73 - Attack Time,74 - Sound Brightness,"
    u"75 - Sound Control,76 - Sound Control,77 - Sound Control,78 - Sound Control,79 - Sound Control,"
    u"80 - General Purpose button,81 - General Purpose button,82 - General Purpose button,"
    u"83 - General Purpose button,84,85,86,87,88,89,90,91 - Effects Level,92 - Tremelo Level,"
    u"93 - Chorus Level,94 - Celeste level,95 - phaser level,96 - Data button Increment,"
    u"97 - data button decrement,98,98/99 - NRPN,100,100/101 - RPN,102=102,103,104,105,106,107,108,"
    u"109,110,111,112,113,114,115,116,117,118,119,120 - All sound off,121 - All controllers off,"
    u"122 - local keybord on/off,123 - All notes off,124 - Omni Off,125 - Omni on,126 - Monophonic,"
    u"127 - Polyphonic";

constexpr std::u16string_view TrimSpaces(std::u16string_view s)
{
    while (!s.empty() && s.front() == u' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == u' ') s.remove_suffix(1);
    return s;
}

// Decimal number of an ASCII digit run with an optional sign; 0 when none.
constexpr int ParseNumber(std::u16string_view s)
{
    s = TrimSpaces(s);
    bool negative = false;
    if (!s.empty() && (s.front() == u'-' || s.front() == u'+')) {
        negative = s.front() == u'-';
        s.remove_prefix(1);
    }
    int value = 0;
    for (char16_t c : s) {
        if (c < u'0' || c > u'9') break;
        value = value * 10 + (c - u'0');
    }
    return negative ? -value : value;
}

// The name of each controller: a view into the list, or empty when the list
// does not name it.
constexpr std::array<std::u16string_view, kControllerCount> NamedControllers()
{
    std::array<std::u16string_view, kControllerCount> names{};
    int number = 0;
    std::u16string_view rest = kControllerList;
    while (!rest.empty()) {
        const size_t comma = rest.find(u',');
        std::u16string_view item = TrimSpaces(rest.substr(0, comma));
        rest = comma == std::u16string_view::npos ? std::u16string_view{} : rest.substr(comma + 1);
        std::u16string_view name = item;
        const size_t equals = item.size() > 1 ? item.find(u'=', 1) : std::u16string_view::npos;
        if (equals != std::u16string_view::npos) {
            name = item.substr(0, equals);
            number = ParseNumber(item.substr(equals + 1));
        }
        if (number >= 0 && number < kControllerCount) names[static_cast<size_t>(number)] = name;
        ++number;
    }
    return names;
}

inline constexpr std::array<std::u16string_view, kControllerCount> kNamed = NamedControllers();

// Writes the enumeration list into out (when not null); answers its length.
constexpr size_t WriteEnumList(char16_t* out)
{
    size_t n = 0;
    auto put = [&](char16_t c) {
        if (out) out[n] = c;
        ++n;
    };
    auto put_text = [&](std::u16string_view t) {
        for (char16_t c : t) put(c);
    };
    auto put_number = [&](int v, size_t width) {
        char16_t digits[4] = {};
        size_t count = 0;
        do {
            digits[count++] = static_cast<char16_t>(u'0' + v % 10);
            v /= 10;
        } while (v > 0);
        for (size_t i = count; i < width; ++i) put(u' ');
        while (count > 0) put(digits[--count]);
    };
    put_text(u"<none>=-1");
    for (int i = 0; i < kControllerCount; ++i) {
        put(u',');
        if (kNamed[static_cast<size_t>(i)].empty())
            put_number(i, 3);
        else
            put_text(kNamed[static_cast<size_t>(i)]);
        put(u'=');
        put_number(i, 0);
    }
    return n;
}

template <size_t N>
constexpr std::array<char16_t, N> MakeEnumList()
{
    std::array<char16_t, N> text{};
    WriteEnumList(text.data());
    return text;
}

inline constexpr auto kEnumListText = MakeEnumList<WriteEnumList(nullptr) + 1>();

}  // namespace controller_names

// The enumeration list of a controller-number pin: "<none>=-1", then each
// controller's name with its number.
inline constexpr const char16_t* kControllerEnumList = controller_names::kEnumListText.data();

// The name of controller 0..127 ("64 - Hold Pedal"); empty text outside that
// range. Any thread.
const CString& GetControllerName(int controller);

// The whole list.
const std::array<CString, kControllerCount>& ControllerNames();
