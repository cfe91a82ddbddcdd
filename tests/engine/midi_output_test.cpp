/*
 * Checks that a message sent through midi_output reaches both connected MIDI inputs as one event
 * with the right time, pin and bytes. The fixture wires one output plug to two probes; a test
 * sends, then drains the probes' events and compares them. Draining empties the probes, so the
 * next case starts afresh.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/midi_output.h"
#include "testkit/TestModules.h"

namespace {

// A MIDI output plug wired to the MIDI inputs of two receiving modules.
class MidiOutFixture : public ::testing::Test {
protected:
    MidiOutFixture()
    {
        out = new UPlug(&sender, DR_OUT, DT_MIDI);
        sender.AddPlug(out);
        for (ug_test_probe* r : {&first, &second}) {
            r->AddPlug(new UPlug(r, DR_IN, DT_FLOAT));  // the MIDI input is pin 1
            auto* in = new UPlug(r, DR_IN, DT_MIDI);
            r->AddPlug(in);
            auto* wire = new Connector{out, in};
            // The wire is entered at both of its ends: the output plug ends up with two connectors
            // and each input with one.
            out->connectors.push_back(wire);
            in->connectors.push_back(wire);
        }
        output.plug = out;
    }

    struct Got {
        uint32_t time;
        int pin;
        std::vector<uint8_t> bytes;
        bool operator==(const Got&) const = default;
    };
    // Copies time, pin (parm1) and bytes (parm2 is their count) out of each event before deleting
    // it. RemoveHead hands the event over, so the loop has to free it.
    static std::vector<Got> Take(ug_test_probe& r)
    {
        std::vector<Got> got;
        while (VarnolaEvent* e = r.RemoveHead()) {
            EXPECT_EQ(e->event_type, UET_EVENT_MIDI);
            const uint8_t* d = e->Data();
            got.push_back({e->time_stamp, e->parm1, std::vector<uint8_t>(d, d + e->parm2)});
            delete e;
        }
        return got;
    }

    ug_test_probe sender, first, second;
    UPlug* out = nullptr;
    midi_output output;
};

TEST_F(MidiOutFixture, ShortMessagesKeepTheirDataBytes)
{
    struct Case {
        uint32_t packed;
        std::vector<uint8_t> bytes;
    };
    // The status is the lowest byte and the data bytes follow above it, so 0x403C90 goes out as 90
    // 3C 40. The status also decides the length: 0x0005C3 gives two bytes and 0x0000F8 one.
    const std::vector<Case> cases = {
        {0x403C90, {0x90, 0x3C, 0x40}},  // note on
        {0x0005C3, {0xC3, 0x05}},        // program change
        {0x0070D0, {0xD0, 0x70}},        // channel pressure
        {0x4000E0, {0xE0, 0x00, 0x40}},  // pitch bend
        {0x0023F1, {0xF1, 0x23}},        // MTC quarter frame
        {0x0710F2, {0xF2, 0x10, 0x07}},  // song position
        {0x0003F3, {0xF3, 0x03}},        // song select
        {0x0000F6, {0xF6}},              // tune request
        {0x0000F8, {0xF8}},              // clock
        {0x0000FA, {0xFA}},              // start
    };
    for (const Case& c : cases) {
        output.SendShortMsg(77, c.packed);
        const std::vector<Got> expected = {{77, 1, c.bytes}};
        EXPECT_EQ(Take(first), expected) << std::hex << c.packed;
        EXPECT_EQ(Take(second), expected) << std::hex << c.packed;
    }
}

TEST_F(MidiOutFixture, TwoRangesArriveAsOneMessage)
{
    const uint8_t a[3] = {0xF0, 0x7E, 0x7F};
    const uint8_t b[3] = {0x09, 0x01, 0xF7};
    // Neither range is a complete message, so the receivers must get the six bytes in a single
    // event.
    output.Send(5, a, 3, b, 3);
    EXPECT_EQ(Take(first), (std::vector<Got>{{5, 1, {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}}}));
    EXPECT_EQ(Take(second).size(), 1u);
}

TEST_F(MidiOutFixture, UnconnectedOutputSendsNothing)
{
    // No plug is assigned to this object, so both sends must return without reaching the probes.
    midi_output unconnected;
    EXPECT_FALSE(unconnected.IsConnected());
    unconnected.SendShortMsg(1, 0x403C90);
    const uint8_t b[1] = {0xF8};
    unconnected.Send(1, b, 1);
    EXPECT_TRUE(Take(first).empty());
    EXPECT_TRUE(Take(second).empty());
}

}  // namespace
