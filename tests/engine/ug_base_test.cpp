/*
 * Drives a probe module and compares its log with exact lists of what it was told and when:
 * processed stretches, pin state changes and notifications, stamped with its sample clock. Events
 * are queued with absolute time stamps, and a process call is cut where an event falls due, so
 * both order and cut points show in the log. Further tests cover the clock wrap, how pin data is
 * stored in an event, and text sent from one plug to another.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "testkit/EngineHarness.h"
#include "testkit/TestModules.h"

namespace {

using P = ug_test_probe;
using Entry = P::Entry;

struct OpenProbe : ::testing::Test {
    // Tests start with sample_clock at 64 and an empty log, which is why the expected entries
    // count from 64.
    OpenProbe() : h(44100.0f, 64)
    {
        p = h.Add(new P());
        h.Start();
        h.Master().Process(64);  // past the open marker
        p->log.clear();
    }
    EngineHarness h;
    P* p = nullptr;
};

TEST_F(OpenProbe, PinValueThenStateChangeThenNotifyAtOneInstant)
{
    const uint32_t t = p->sample_clock + 10;
    const float v = 0.75f;
    // Queued ahead of the pin value for the same instant, so the expected 's' before 'n' cannot
    // come from queueing order.
    p->AddEvent(new VarnolaEvent(t, UET_UI_NOTIFY, 7, 8));
    p->QueuePinEvent(t, P::PN_VALUE2, DT_FLOAT, &v, 4);
    h.Master().Process(64);
    const std::vector<Entry> expected = {
        {'p', 0, 10, 64}, {'s', P::PN_VALUE2, ST_STATIC, 74}, {'n', 7, 8, 74}, {'p', 10, 54, 74}};
    EXPECT_EQ(p->log, expected);
    EXPECT_EQ(p->value2, 0.75f);
    EXPECT_EQ(p->value_at_notify, 0.75f);  // the value was in place before the notification
}

TEST_F(OpenProbe, EventAtTheEndOfTheCallWaitsForTheNextCall)
{
    // The clock is 64, so the event is dated 128, one past the samples 64 to 127 of the first
    // call.
    p->AddEvent(new VarnolaEvent(p->sample_clock + 64, UET_UI_NOTIFY, 1, 0));
    h.Master().Process(64);
    EXPECT_EQ(p->log, (std::vector<Entry>{{'p', 0, 64, 64}}));
    p->log.clear();
    h.Master().Process(64);
    EXPECT_EQ(p->log, (std::vector<Entry>{{'n', 1, 0, 128}, {'p', 0, 64, 128}}));
}

TEST_F(OpenProbe, PastDatedEventIsDueNow)
{
    // Never a wrapped sample count: handled at once, then the whole call.
    p->AddEvent(new VarnolaEvent(p->sample_clock, UET_UI_NOTIFY, 2, 0));
    // Dated back after queueing, to 34 with the clock at 64; the unsigned difference would be a
    // huge count.
    p->HeadEvent()->time_stamp = p->sample_clock - 30;
    h.Master().Process(64);
    EXPECT_EQ(p->log, (std::vector<Entry>{{'n', 2, 0, 64}, {'p', 0, 64, 64}}));
}

TEST_F(OpenProbe, InvalidPinIndexIsRefusedWithoutThrowing)
{
    // Valid pins are 0 to 3: the values lie just below, just above and far above that range.
    for (int pin : {-1, 4, 1000}) {
        p->AddEvent(new VarnolaEvent(p->sample_clock, UET_EVENT_STREAMING_START, pin));
        const float v = 1.0f;
        p->QueuePinEvent(p->sample_clock, pin, DT_FLOAT, &v, 4);
    }
    EXPECT_NO_THROW(h.Master().Process(64));
    EXPECT_EQ(p->log, (std::vector<Entry>{{'p', 0, 64, 64}}));
    EXPECT_THROW(p->GetPlug(4), std::invalid_argument);
}

TEST(UgBase, ClockWrapIsHandled)
{
    EngineHarness h(44100.0f, 64);
    auto* p = h.Add(new P());
    p->sample_clock = 0xFFFFFFF0u;
    // From 0xFFFFFFF0 to 0x10 is 16 samples up to the wrap and 16 after it, so the call splits 32
    // and 32.
    p->AddEvent(new VarnolaEvent(0x10u, UET_UI_NOTIFY, 5, 0));
    p->Process(0, 64);
    EXPECT_EQ(p->log, (std::vector<Entry>{{'p', 0, 32, 0xFFFFFFF0u}, {'n', 5, 0, 0x10u}, {'p', 32, 32, 0x10u}}));
    EXPECT_EQ(p->sample_clock, 0x30u);
}

TEST(UgBase, PinDataInlineUpToFourBytes)
{
    EngineHarness h;
    auto* p = h.Add(new P());
    const uint8_t a[3] = {1, 2, 3}, b[2] = {4, 5};
    struct Case {
        int size2;
        bool inline_data;
    };
    // 3 + 1 = 4 bytes still fit in the event itself; 3 + 2 = 5 bytes go to the extra storage.
    // Data() must give the joined bytes either way.
    for (Case c : {Case{1, true}, Case{2, false}}) {
        p->ClearEvents();
        p->QueuePinEvent(0, P::PN_VALUE, DT_FLOAT, a, 3, b, c.size2);
        const VarnolaEvent* e = p->HeadEvent();
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->parm2, 3 + c.size2);
        EXPECT_EQ(e->extra == nullptr, c.inline_data);
        const uint8_t expected[5] = {1, 2, 3, 4, 5};
        EXPECT_EQ(std::memcmp(e->Data(), expected, static_cast<size_t>(3 + c.size2)), 0);
    }
}

// A module with a text input, for the text transport.
class ug_text_sink : public ug_base {
public:
    ug_base* Create() override { return new ug_text_sink(); }
    void ListPins(PinList& pins) override
    {
        PinDescription d;
        d.name = u"Text";
        d.datatype = DT_TEXT;
        d.variable = &text;
        pins.push_back(d);
    }
    std::u16string text;
};

TEST(UgBase, TextTravelsAsUtf16Units)
{
    EngineHarness h(44100.0f, 64);
    auto* sink = h.Add(new ug_text_sink());
    auto* io = h.Top().GetIoModule();
    auto* src = new UPlug(io, DR_OUT, DT_TEXT);
    src->CreateBuffer();
    io->AddPlug(src);
    ug_base::ConnectPlugs(src, sink->GetPlug(0));
    h.Start();
    *src->ValueAs<std::u16string>() = u"abc";
    // Only queues an event; the sink's variable changes when the sink processes it.
    io->SendPlugValue(0, src);
    const VarnolaEvent* e = sink->HeadEvent();
    ASSERT_NE(e, nullptr);
    // Three UTF-16 units of two bytes each, with no terminator counted.
    EXPECT_EQ(e->parm2, 6);
    h.Master().Process(64);
    EXPECT_EQ(sink->text, u"abc");
}

}  // namespace
