/*
 * Checks plugs and sample blocks mostly without running the engine: events that a plug transmits
 * stay in the receivers' queues, where they are counted. The plug tests cover repeated state
 * announcements, the translation of pin descriptions, and the conversion of text to typed values.
 * The block tests cover size, alignment and clipping, and the last test builds audio inputs in
 * pre-filled memory to show that their block pointer starts out null.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <new>

#include "engine/USampBlock.h"
#include "testkit/EngineHarness.h"
#include "testkit/TestModules.h"

namespace {

using P = ug_test_probe;

// Walks the queue without removing anything, so successive counts for one module are running
// totals as long as it does not process.
int StreamEvents(const ug_base* m, int type)
{
    int n = 0;
    for (const VarnolaEvent* e = m->HeadEvent(); e; e = e->list.next)
        if (e->event_type == type) ++n;
    return n;
}

TEST(UPlug, StaticAnnouncementIsNotRepeatedAtOneInstant)
{
    EngineHarness h;
    auto* src = h.Add(new P());
    auto* a = h.Add(new P());
    auto* b = h.Add(new P());
    h.Connect(src, P::PN_OUT, a, P::PN_IN);
    h.Connect(src, P::PN_OUT, b, P::PN_IN);
    UPlug* out = src->GetPlug(P::PN_OUT);

    out->TransmitState(10, ST_STATIC);
    out->TransmitState(10, ST_STATIC);
    EXPECT_EQ(StreamEvents(a, UET_EVENT_STREAMING_STOP), 1);
    EXPECT_EQ(StreamEvents(b, UET_EVENT_STREAMING_STOP), 1);
    EXPECT_EQ(out->stream_state, ST_STOP);
    // A static announcement at a later instant is sent again even though the state is unchanged,
    // because the constant value may be a new one.
    out->TransmitState(11, ST_STATIC);
    EXPECT_EQ(StreamEvents(a, UET_EVENT_STREAMING_STOP), 2);

    // Running is different: the second ST_RUN comes one sample later and still adds no event,
    // since the stream is already running.
    out->TransmitState(12, ST_RUN);
    out->TransmitState(13, ST_RUN);
    EXPECT_EQ(StreamEvents(a, UET_EVENT_STREAMING_START), 1);
    out->TransmitState(14, ST_STATIC);
    EXPECT_EQ(StreamEvents(a, UET_EVENT_STREAMING_STOP), 3);
}

TEST(UPlug, DescriptionFlagsAndDirection)
{
    EngineHarness h;
    auto* m = h.Add(new P());
    struct Case {
        int direction;
        int flags;
        int plug_direction;
        int plug_flags;
    };
    // IO_DSP_AND_UI turns the direction round and implies PF_STORED. PF_NON_LINEAR appears exactly
    // in the rows that lack IO_LINEAR_INPUT.
    const Case cases[] = {
        {DR_OUT, IO_DSP_AND_UI, DR_IN, PF_NON_LINEAR | PF_STORED},
        {DR_IN, IO_DSP_AND_UI, DR_OUT, PF_NON_LINEAR | PF_STORED},
        {DR_IN, IO_LINEAR_INPUT | IO_GROWING_INPUT, DR_IN, PF_GROWING},
        {DR_IN, IO_LINEAR_INPUT | IO_PATCH_STORE | IO_HOST_CONNECT, DR_IN, PF_STORED | PF_HOST_CONTROL},
    };
    for (const Case& c : cases) {
        PinDescription d;
        d.direction = static_cast<PinDirection>(c.direction);
        d.flags = c.flags;
        UPlug p(m, d);
        EXPECT_EQ(p.direction, c.plug_direction) << c.flags;
        EXPECT_EQ(p.flags, c.plug_flags) << c.flags;
    }
}

TEST(UPlug, MidiAndHostControlPlugsIgnoreText)
{
    EngineHarness h;
    auto* m = h.Add(new P());
    UPlug midi(m, DR_IN, DT_MIDI);
    midi.SetValueFromString(u"5");
    EXPECT_FALSE(midi.HasConnectors());
    PinDescription d;
    d.datatype = DT_FLOAT;
    d.flags = IO_HOST_CONNECT;
    UPlug host(m, d);
    // The buffer is needed to read the value below: the text must neither wire up a source nor
    // reach the buffer.
    host.CreateBuffer();
    host.SetValueFromString(u"5");
    EXPECT_FALSE(host.HasConnectors());
    EXPECT_EQ(*host.ValueAs<float>(), 0.0f);
}

TEST(UPlug, ParsingIsLocaleFreeAndBadTextGivesZero)
{
    EngineHarness h;
    auto* m = h.Add(new P());
    struct Case {
        int type;
        const char16_t* text;
        double value;
    };
    // Leading blanks and a plus sign are accepted, text without a number gives 0, any nonzero bool
    // becomes 1, and an integer beyond 32 bits stops at the largest int32_t.
    const Case cases[] = {
        {DT_FLOAT, u"0.25", 0.25},   {DT_FLOAT, u"  -1.5", -1.5},
        {DT_FLOAT, u"junk", 0.0},    {DT_INT, u"42", 42},
        {DT_INT, u"+7", 7},          {DT_INT, u"x", 0},
        {DT_ENUM, u"-3", -3},        {DT_BOOL, u"2", 1},
        {DT_DOUBLE, u"1e-3", 0.001}, {DT_INT, u"99999999999", 2147483647},
    };
    for (const Case& c : cases) {
        UPlug p(m, DR_OUT, c.type);
        p.CreateBuffer();
        p.ParseValue(c.text);
        double got = 0;
        // The value must be read at the width its type is stored in: an enum takes 16 bits and a
        // bool 8.
        switch (c.type) {
        case DT_FLOAT:
            got = *p.ValueAs<float>();
            break;
        case DT_INT:
            got = *p.ValueAs<int32_t>();
            break;
        case DT_ENUM:
            got = *p.ValueAs<int16_t>();
            break;
        case DT_BOOL:
            got = *p.ValueAs<uint8_t>();
            break;
        case DT_DOUBLE:
            got = *p.ValueAs<double>();
            break;
        }
        EXPECT_DOUBLE_EQ(got, c.value) << static_cast<int>(c.type);
    }
}

TEST(USampBlock, SizedAlignedAndClipped)
{
    USampBlock b(100);
    // The block is larger than the 100 samples asked for, so its last index is 107.
    EXPECT_EQ(b.GetSize(), 108);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b.GetBlock()) % 16, 0u);
    for (int i = 0; i < b.GetSize(); ++i) EXPECT_EQ(b.GetBlock()[i], 0.0f);
    // Asks for samples 100 to 149; only 100 to 107 exist and are written.
    b.SetRange(100, 50, 1.0f);  // clipped at the end
    EXPECT_EQ(b.GetBlock()[107], 1.0f);
    EXPECT_EQ(b.GetBlock()[99], 0.0f);
    // Fill counts from the start: samples 0 to 2 change and sample 3 keeps its zero.
    b.Fill(2.0f, 3);
    EXPECT_EQ(b.GetBlock()[2], 2.0f);
    EXPECT_EQ(b.GetBlock()[3], 0.0f);
}

}  // namespace

// Memory a plug is built in may hold anything: an unwired audio input (also a
// voice copy's) has no source block until a wire gives it one.
TEST(UPlug, AnUnwiredAudioInputHasNoBlockWhateverItsMemoryHeld)
{
    EngineHarness h;
    auto* owner = h.Add(new P());
    UPlug* original = owner->GetPlug(P::PN_IN);
    alignas(UPlug) unsigned char memory[3][sizeof(UPlug)];
    // With every byte 0xA5, a pointer that a constructor forgets to set reads as non-null instead
    // of passing by luck.
    for (auto& m : memory) std::fill(std::begin(m), std::end(m), static_cast<unsigned char>(0xA5));
    // One plug per constructor: from direction and type, as a copy of another plug, and from a
    // description.
    UPlug* plugs[] = {new (memory[0]) UPlug(owner, DR_IN, DT_FSAMPLE), new (memory[1]) UPlug(owner, *original),
                      new (memory[2]) UPlug(owner, PinDescription{u"In", DR_IN, DT_FSAMPLE})};
    for (UPlug* plug : plugs) {
        plug->CreateBuffer();
        EXPECT_EQ(plug->GetSampleBlock(), nullptr);
        EXPECT_EQ(plug->GetSamplePointer(), nullptr);
        // Placement new calls for an explicit destructor; the storage is a local array, so there
        // is nothing to delete.
        plug->~UPlug();
    }
}
