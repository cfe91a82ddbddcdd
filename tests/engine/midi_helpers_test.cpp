/*
 * Checks the small MIDI helper functions and the built-in controller names, with no state shared
 * between the tests. The status, hysteresis and name tests run tables of inputs with their
 * expected results. The 14-bit and byte-order tests change a value in place and look at what it
 * holds after the call.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/ControllerNames.h"
#include "engine/MidiHelpers.h"

namespace {

TEST(MidiHelpers, ShortMessageLengths)
{
    struct Case {
        uint8_t status;
        int length;
    };
    const std::vector<Case> cases = {
        {0x80, 3},
        {0x90, 3},
        {0x9F, 3},
        {0xA0, 3},
        {0xB0, 3},
        {0xC0, 2},
        {0xCF, 2},
        {0xD0, 2},
        {0xE0, 3},
        // System common messages keep their data bytes.
        {0xF1, 2},
        {0xF2, 3},
        {0xF3, 2},
        {0xF6, 1},
        // Real-time, undefined and exclusive markers: the status alone.
        {0xF0, 1},
        {0xF4, 1},
        {0xF5, 1},
        {0xF7, 1},
        {0xF8, 1},
        {0xFA, 1},
        {0xFE, 1},
        {0xFF, 1},
        {0x40, 3},
    };
    for (const Case& c : cases) EXPECT_EQ(ShortMsgLength(c.status), c.length) << std::hex << int(c.status);
}

TEST(MidiHelpers, LogicStateHysteresis)
{
    struct Step {
        float level;
        bool state;
        bool changed;
    };
    // The order of the steps matters, because the state carries over from one to the next. Going
    // up, 0.3 is not enough and 0.34 switches on; coming down, 0.2 and 0.17 keep the state on and
    // 0.16 switches it off.
    const std::vector<Step> steps = {
        {0.3f, false, false}, {0.34f, true, true},  {0.2f, true, false},
        {0.17f, true, false}, {0.16f, false, true}, {0.0f, false, false},
    };
    bool state = false;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.level);
        EXPECT_EQ(UpdateLogicState(s.level, &state), s.changed);
        EXPECT_EQ(state, s.state);
    }
    // A null state pointer is accepted and reports no change, even at a level that would switch a
    // state on.
    EXPECT_FALSE(UpdateLogicState(1.0f, nullptr));
}

TEST(MidiHelpers, FourteenBitControllerAssembly)
{
    using Setter = void (*)(uint16_t*, int) noexcept;
    const std::vector<std::pair<Setter, Setter>> pairs = {{SetControllerMsb, SetControllerLsb},
                                                          {SetDataEntryMsb, SetDataEntryLsb}};
    // Each setter must replace its own 7 bits and keep the others: 0x12 and 0x34 give 18 * 128 +
    // 52 = 2356, and the new MSB 0x7F leaves the 0x34 in place.
    for (auto [msb, lsb] : pairs) {
        uint16_t v = 0;
        msb(&v, 0x12);
        lsb(&v, 0x34);
        EXPECT_EQ(v, 0x12 * 128 + 0x34);
        msb(&v, 0x7F);
        EXPECT_EQ(v, 0x7F * 128 + 0x34);
        lsb(&v, 0x00);
        EXPECT_EQ(v, 0x7F * 128);
        msb(&v, 0x1FF);  // only the data byte's 7 bits count
        EXPECT_EQ(v, 0x7F * 128);
    }
    // Full scale is MSB 127 with LSB 0, so the largest 14-bit value goes slightly over one: 16383
    // / 16256 = 1.0078.
    EXPECT_FLOAT_EQ(ControllerValueToFloat(127 * 128), 1.0f);
    EXPECT_NEAR(ControllerValueToFloat(16383), 1.0078f, 1e-4);
    EXPECT_FALSE(IsMultiNumberControllerType(18));
    EXPECT_TRUE(IsMultiNumberControllerType(19));
}

TEST(MidiHelpers, ReadBigEndian32InPlace)
{
    uint8_t bytes[4] = {0x4D, 0x54, 0x68, 0x64};  // "MThd"
    void* p = ReadBigEndian32(bytes);
    EXPECT_EQ(p, bytes);
    uint32_t v;
    // memcpy reads the bytes in the machine's own order, so on a little-endian host the value
    // matches only if the helper has swapped them.
    std::memcpy(&v, bytes, 4);
    EXPECT_EQ(v, 0x4D546864u);
}

TEST(ControllerNameList, EntriesFromTheBuiltInList)
{
    struct Case {
        int controller;
        const char16_t* name;
    };
    const std::vector<Case> cases = {
        {0, u"0 - Bank Select"},
        {3, u"3"},
        {7, u"7 - Volume"},
        {33, u"33 - Mod Wheel LSB"},
        {42, u"42 - Pan LSB"},
        {64, u"64 - Hold Pedal"},
        {98, u"98"},
        {99, u"98/99 - NRPN"},
        {100, u"100"},
        {101, u"100/101 - RPN"},
        {102, u"102"},
        {123, u"123 - All notes off"},
        {127, u"127 - Polyphonic"},
    };
    for (const Case& c : cases) EXPECT_EQ(GetControllerName(c.controller), CString(c.name)) << c.controller;
    // Every controller is named by the list: no "%3d" placeholder survives.
    for (const CString& name : ControllerNames()) EXPECT_NE(name.GetAt(0), u' ') << name.ToUtf8();
    EXPECT_TRUE(GetControllerName(-1).IsEmpty());
    EXPECT_TRUE(GetControllerName(128).IsEmpty());
}

}  // namespace
