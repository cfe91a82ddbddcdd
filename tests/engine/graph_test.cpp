/*
 * Builds small module graphs in an EngineHarness and checks the wiring and the order that sorting
 * gives. Connecting may insert an adder where wires meet, so tests follow an input's connector
 * back to its source instead of assuming the module they wired. Sorting works on the finished
 * wiring: a module gets a higher sort_order than those it feeds, and a loop ends in a VnException
 * naming the wire that closes it. Later tests cover what happens to wires when containers are
 * dissolved or copied and when voices are joined.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/VnException.h"
#include "engine/ug_adder2.h"
#include "engine/ug_adder_midi.h"
#include "engine/ug_vst_in.h"
#include "engine/ug_vst_out.h"
#include "testkit/EngineHarness.h"
#include "testkit/TestModules.h"

namespace {

using P = ug_test_probe;

// Counts the modules in the container's first voice that are a T or derive from it. Modules inside
// nested containers are not searched.
template <class T>
int CountModules(ug_container& c)
{
    int n = 0;
    for (ug_base* m : c.GetVoice(0)->modules)
        if (dynamic_cast<T*>(m)) ++n;
    return n;
}

// Sorting must fail on a feedback loop that names the wire from `first` to `second`.
void ExpectFeedback(EngineHarness& h, const ug_base* first, const ug_base* second)
{
    try {
        h.Top().SortModules();
        // FAIL returns from this helper only; the calling test goes on.
        FAIL() << "no feedback reported";
    } catch (const VnException& e) {
        EXPECT_EQ(e.GetKind(), VnException::FEEDBACK);
        EXPECT_EQ(e.GetFirstModule(), first);
        EXPECT_EQ(e.GetSecondModule(), second);
    }
}

TEST(Graph, ChainSortsDownstreamFirst)
{
    EngineHarness h;
    auto* a = h.Add(new P());
    auto* b = h.Add(new P());
    auto* c = h.Add(new P());
    h.Connect(a, P::PN_OUT, b, P::PN_IN);
    h.Connect(b, P::PN_OUT, c, P::PN_IN);
    h.Top().SortModules();
    // The last module feeds nothing and gets 0; each step upstream adds 4, so b is 0 + 4 and a is
    // 4 + 4.
    EXPECT_EQ(c->sort_order, 0);
    EXPECT_EQ(b->sort_order, 4);
    EXPECT_EQ(a->sort_order, 8);
}

// A module that feeds every stage of a chain is met, and put back, each
// time a stage is placed, whichever order its wires run in; it ends 4 above
// the highest stage it feeds.
TEST(Graph, AModuleFeedingAWholeChainIsPlacedAboveItsHighestStage)
{
    for (const bool reversed : {false, true}) {
        EngineHarness h;
        auto* feed = h.Add(new P());
        std::vector<P*> stages;
        for (int i = 0; i < 6; ++i) stages.push_back(h.Add(new P()));
        // Writing the bound as i + 1 < size stops at the last pair: with six stages, i runs 0 to 4
        // and makes five wires.
        for (size_t i = 0; i + 1 < stages.size(); ++i) h.Connect(stages[i], P::PN_OUT, stages[i + 1], P::PN_IN);
        for (size_t i = 0; i < stages.size(); ++i) {
            // With six stages the reversed pass visits indices 5 down to 0, so the feed's
            // connectors are stored in the opposite order while the graph stays the same.
            P* stage = stages[reversed ? stages.size() - 1 - i : i];
            h.Connect(feed, P::PN_OUT, stage, P::PN_IN);
        }
        h.Top().SortModules();
        std::vector<int> orders;
        for (ug_base* m : h.Top().GetVoice(0)->modules) {
            EXPECT_GE(m->sort_order, 0) << reversed;
            for (UPlug* p : m->plugs) {
                if (!p->IsOutput()) continue;
                for (Connector* c : p->connectors) EXPECT_GT(m->sort_order, c->to->owner->sort_order) << reversed;
            }
            // The feed is left out so that the maximum below is taken over the others, adders
            // included. The first stage is upstream of all of those, so it holds that maximum.
            if (m != feed) orders.push_back(m->sort_order);
        }
        EXPECT_EQ(feed->sort_order, *std::max_element(orders.begin(), orders.end()) + 4) << reversed;
    }
}

TEST(Graph, EveryModuleSortsAboveWhatItFeeds)
{
    // A diamond with a long and a short branch, and a second source.
    EngineHarness h;
    auto* src = h.Add(new P());
    auto* src2 = h.Add(new P());
    auto* l1 = h.Add(new P());
    auto* l2 = h.Add(new P());
    auto* s1 = h.Add(new P());
    auto* sink = h.Add(new ug_adder2());
    h.Connect(src, P::PN_OUT, l1, P::PN_IN);
    h.Connect(l1, P::PN_OUT, l2, P::PN_IN);
    h.Connect(src, P::PN_OUT, s1, P::PN_IN);
    h.Connect(l2, P::PN_OUT, sink, ug_adder2::PN_IN);
    h.Connect(s1, P::PN_OUT, sink, ug_adder2::PN_IN);
    h.Connect(src2, P::PN_OUT, s1, P::PN_IN);  // second wire: an adder in front of s1
    // The source reaches the sink by three wires through l1 and l2 but by two through s1. It has
    // to end above the long branch, not just above whichever branch is visited first.
    EXPECT_NO_THROW(h.Top().SortModules());
    for (ug_base* m : h.Top().GetVoice(0)->modules) {
        for (UPlug* p : m->plugs) {
            if (!p->IsOutput()) continue;
            for (Connector* c : p->connectors) EXPECT_GT(m->sort_order, c->to->owner->sort_order) << m->GetClassName();
        }
    }
}

TEST(Graph, SelfLoopNamesTheModuleTwice)
{
    EngineHarness h;
    auto* a = h.Add(new P());
    h.Connect(a, P::PN_OUT, a, P::PN_IN);
    // The wire starts and ends on a, so both ends of the reported loop are the same module.
    ExpectFeedback(h, a, a);
}

TEST(Graph, ThreeModuleLoopNamesTheClosingWire)
{
    EngineHarness h;
    auto* a = h.Add(new P());
    auto* b = h.Add(new P());
    auto* c = h.Add(new P());
    auto* tail = h.Add(new P());
    h.Connect(a, P::PN_OUT, b, P::PN_IN);
    h.Connect(b, P::PN_OUT, c, P::PN_IN);
    // Gives c an innocent first wire, so the error has to name the wire that closes the loop and
    // not simply c's first one.
    h.Connect(c, P::PN_OUT, tail, P::PN_IN);
    // c -> a closes the loop; the sort meets it on that wire.
    h.Connect(c, P::PN_OUT, a, P::PN_IN);
    ExpectFeedback(h, c, a);
}

TEST(Graph, AudioFanInGetsOneAdderThatGrows)
{
    EngineHarness h;
    auto* s1 = h.Add(new P());
    auto* s2 = h.Add(new P());
    auto* s3 = h.Add(new P());
    auto* dest = h.Add(new P());
    h.Connect(s1, P::PN_OUT, dest, P::PN_IN);
    // A single source is wired straight to the input; the adder appears only with the second wire,
    // and the third reuses it.
    EXPECT_EQ(CountModules<ug_adder2>(h.Top()), 0);
    h.Connect(s2, P::PN_OUT, dest, P::PN_IN);
    ASSERT_EQ(CountModules<ug_adder2>(h.Top()), 1);
    h.Connect(s3, P::PN_OUT, dest, P::PN_IN);
    EXPECT_EQ(CountModules<ug_adder2>(h.Top()), 1);

    UPlug* in = dest->GetPlug(P::PN_IN);
    // However many sources there are, the input itself keeps one connector, which comes from the
    // adder.
    ASSERT_EQ(in->connectors.size(), 1u);
    ug_base* adder = in->connectors[0]->from->owner;
    ASSERT_NE(dynamic_cast<ug_adder2*>(adder), nullptr);
    EXPECT_EQ(adder->GetPlugCount(), 4);  // Out and three inputs
    for (ug_base* s : {s1, s2, s3}) {
        UPlug* o = s->GetPlug(P::PN_OUT);
        // The first source's direct wire must have been moved to the adder as well; a leftover one
        // would show up here as a second connector.
        ASSERT_EQ(o->connectors.size(), 1u);
        EXPECT_EQ(o->connectors[0]->to->owner, adder);
    }
}

TEST(Graph, MidiFanInNeedsNoAdder)
{
    EngineHarness h;
    auto* in1 = h.Add(new ug_vst_in());
    auto* in2 = h.Add(new ug_vst_in());
    auto* out = h.AddVstOut(0);
    h.Connect(in1, ug_vst_in::PN_MIDI_OUT, out, ug_vst_out::PN_MIDI_IN);
    h.Connect(in2, ug_vst_in::PN_MIDI_OUT, out, ug_vst_out::PN_MIDI_IN);
    // Both wires sit on the one input plug, so code that reads a MIDI input can't assume a single
    // connector, as it could for audio.
    EXPECT_EQ(out->GetPlug(ug_vst_out::PN_MIDI_IN)->connectors.size(), 2u);
    EXPECT_EQ(CountModules<ug_adder_midi>(h.Top()), 0);
    EXPECT_EQ(CountModules<ug_adder2>(h.Top()), 0);
}

TEST(Graph, ConnectingCopiesTheCurrentValue)
{
    EngineHarness h;
    auto* dest = h.Add(new P());
    auto* io = h.Top().GetIoModule();
    // The IO module of the top container serves as a plain source of a float: it gets an output
    // plug with a buffer of its own, added by hand.
    auto* src = new UPlug(io, DR_OUT, DT_FLOAT);
    src->CreateBuffer();
    io->AddPlug(src);
    *src->ValueAs<float>() = 0.25f;
    // The value was written before the wire existed and no block is processed, so only the
    // connecting itself can bring 0.25 across.
    ug_base::ConnectPlugs(src, dest->GetPlug(P::PN_VALUE));
    EXPECT_EQ(dest->value, 0.25f);
}

TEST(Graph, AWireBetweenTwoOutputsOrTwoInputsIsNotMade)
{
    // What a damaged project can ask for: both ends outputs (an output's
    // own block would be overwritten), or both inputs.
    EngineHarness h;
    auto* a = h.Add(new P());
    auto* b = h.Add(new P());
    // Three refused pairs: output to output, input to input, and an input given as the source of
    // an output. The last shows that the arguments are not swapped to make a valid wire.
    ug_base::ConnectPlugs(a->GetPlug(P::PN_OUT), b->GetPlug(P::PN_OUT));
    ug_base::ConnectPlugs(a->GetPlug(P::PN_IN), b->GetPlug(P::PN_IN));
    ug_base::ConnectPlugs(b->GetPlug(P::PN_IN), a->GetPlug(P::PN_OUT));
    for (ug_base* m : {static_cast<ug_base*>(a), static_cast<ug_base*>(b)})
        for (UPlug* plug : m->plugs) EXPECT_FALSE(plug->HasConnectors());
    // The refused wires must also leave the output with its own sample block.
    ASSERT_NE(a->GetPlug(P::PN_OUT)->GetSampleBlock(), nullptr);
    EXPECT_NE(a->GetPlug(P::PN_OUT)->GetSamplePointer(), nullptr);
}

TEST(Graph, InputFedOnlyByIoModuleIsNotConnected)
{
    EngineHarness h;
    auto* dest = h.Add(new P());
    h.SetValue(dest, P::PN_IN, u"5");
    UPlug* in = dest->GetPlug(P::PN_IN);
    ASSERT_TRUE(in->HasConnectors());
    // HasConnectors sees the wire from the IO module, but IsConnected does not count it, so the
    // input is treated as holding a constant.
    EXPECT_FALSE(in->IsConnected());
    EXPECT_NE(in->connectors[0]->from->owner->flags & UGF_IO_MODULE, 0u);
    const float* s = in->GetSamplePointer();
    ASSERT_NE(s, nullptr);
    // The text 5 becomes samples of 0.5, a tenth of it. The whole block is filled although nothing
    // has been processed yet.
    for (int i = 0; i < h.Master().GetBlockSize(); ++i) EXPECT_EQ(s[i], 0.5f);
    EXPECT_EQ(h.Top().GetIoModule(), in->connectors[0]->from->owner);  // reused, not a second one
}

}  // namespace

namespace {

TEST(Graph, PerVoiceModuleReachesSharedModuleThroughAnAdder)
{
    EngineHarness h;
    auto* osc = h.Add(new P());
    auto* meter = h.Add(new P());
    // The flags make osc a per-voice module and meter the one where voices meet; they are set
    // before InsertVoiceMutes, which acts on this difference.
    osc->flags |= UGF_POLYPHONIC;
    meter->flags |= UGF_TAKES_VOICES;
    h.Connect(osc, P::PN_OUT, meter, P::PN_IN);
    osc->InsertVoiceMutes();
    UPlug* in = meter->GetPlug(P::PN_IN);
    ASSERT_EQ(in->connectors.size(), 1u);
    ug_base* adder = in->connectors[0]->from->owner;
    ASSERT_NE(dynamic_cast<ug_adder2*>(adder), nullptr);
    EXPECT_NE(adder->flags & UGF_TAKES_VOICES, 0u);
    EXPECT_NE(adder->flags & UGF_BARRIER, 0u);
    // The redirect sends later wires aimed at the meter's input to the adder instead. The second
    // source below relies on it: it is connected to the meter but arrives at the adder.
    EXPECT_EQ(in->redirect, adder->GetPlug(ug_adder2::PN_IN));
    EXPECT_EQ(osc->GetPlug(P::PN_OUT)->connectors[0]->to->owner, adder);
    // A later voice's copy joins the same adder.
    auto* osc2 = h.Add(new P());
    h.Connect(osc2, P::PN_OUT, meter, P::PN_IN);
    EXPECT_EQ(osc2->GetPlug(P::PN_OUT)->connectors[0]->to->owner, adder);
    EXPECT_EQ(CountModules<ug_adder2>(h.Top()), 1);
}

}  // namespace

#include "engine/ug_io_mod.h"

namespace {

TEST(Graph, ContainerBoundaryIsRemoved)
{
    // A outside feeds B inside container C, and B's output leaves C for D.
    EngineHarness h;
    auto* a = h.Add(new P());
    auto* d = h.Add(new P());
    auto* c = h.Add(new ug_container());
    auto* b = new P();
    // b belongs in the inner container, so its audio master, membership and plugs are set up here
    // by hand.
    b->audio_master = &h.Master();
    c->AddModule(b);
    b->CreatePlugsFromPinList();
    b->SetupPlugs();
    ug_base* io = c->GetIoModule();
    // Makes one crossing of the container wall: a plug on the container and one of the opposite
    // direction on its inner IO module, each pointing to the other as its peer. For a container
    // input, the inner plug is an output, because it feeds the modules inside.
    auto boundary = [&](int direction) {
        auto* outer = new UPlug(c, direction, DT_FSAMPLE);
        auto* inner = new UPlug(io, direction == DR_IN ? DR_OUT : DR_IN, DT_FSAMPLE);
        c->AddPlug(outer);
        io->AddPlug(inner);
        outer->CreateBuffer();
        inner->CreateBuffer();
        outer->boundary_peer = inner;
        inner->boundary_peer = outer;
        return std::pair{outer, inner};
    };
    auto [c_in, io_out] = boundary(DR_IN);
    auto [c_out, io_in] = boundary(DR_OUT);
    ug_base::ConnectPlugs(a->GetPlug(P::PN_OUT), c_in);
    ug_base::ConnectPlugs(io_out, b->GetPlug(P::PN_IN));
    ug_base::ConnectPlugs(b->GetPlug(P::PN_OUT), io_in);
    ug_base::ConnectPlugs(c_out, d->GetPlug(P::PN_IN));

    // Setting up the voices joins the wires on both sides of the wall, so a feeds b and b feeds d
    // directly.
    h.Top().SetupVoices();
    UPlug* b_in = b->GetPlug(P::PN_IN);
    ASSERT_EQ(b_in->connectors.size(), 1u);
    EXPECT_EQ(b_in->connectors[0]->from, a->GetPlug(P::PN_OUT));
    // The same block, not a copy: b reads what a writes, with no buffer of the boundary between
    // them.
    EXPECT_EQ(b_in->GetSampleBlock(), a->GetPlug(P::PN_OUT)->GetSampleBlock());
    UPlug* d_in = d->GetPlug(P::PN_IN);
    ASSERT_EQ(d_in->connectors.size(), 1u);
    EXPECT_EQ(d_in->connectors[0]->from, b->GetPlug(P::PN_OUT));
    // All four boundary plugs must end up unwired, or the old path would remain beside the direct
    // one.
    for (UPlug* p : {c_in, c_out, io_in, io_out}) EXPECT_FALSE(p->HasConnectors());
    EXPECT_NO_THROW(h.Top().SortModules());
    // The orders are comparable across the wall, although b lives in the container and a and d do
    // not.
    EXPECT_GT(a->sort_order, b->sort_order);
    EXPECT_GT(b->sort_order, d->sort_order);
}

}  // namespace

namespace {

TEST(Graph, SecondWireOfATypeWithoutAdderKeepsTheFirst)
{
    EngineHarness h;
    auto* dest = h.Add(new P());
    auto* io = h.Top().GetIoModule();
    // Two float outputs on the IO module compete for one float input, a type for which no adder is
    // inserted.
    UPlug* first = new UPlug(io, DR_OUT, DT_FLOAT);
    UPlug* second = new UPlug(io, DR_OUT, DT_FLOAT);
    for (UPlug* p : {first, second}) {
        p->CreateBuffer();
        io->AddPlug(p);
    }
    ug_base::ConnectPlugs(first, dest->GetPlug(P::PN_VALUE));
    ug_base::ConnectPlugs(second, dest->GetPlug(P::PN_VALUE));
    UPlug* in = dest->GetPlug(P::PN_VALUE);
    ASSERT_EQ(in->connectors.size(), 1u);
    EXPECT_EQ(in->connectors[0]->from, first);
    // The refused wire leaves no half-made connector on the source's side either.
    EXPECT_FALSE(second->HasConnectors());
    EXPECT_EQ(CountModules<ug_adder2>(h.Top()), 0);
}

}  // namespace

namespace {

TEST(Graph, PerVoiceContainerIsCopiedWithItsModulesAndWires)
{
    // A -> X -> Y -> D with X and Y inside container C, which is per-voice.
    EngineHarness h;
    auto* a = h.Add(new P());
    auto* d = h.Add(new P());
    auto* c = h.Add(new ug_container());
    // Creates a module inside c with its plugs set up, ready to be wired.
    auto add_inner = [&] {
        auto* m = new P();
        m->audio_master = &h.Master();
        c->AddModule(m);
        m->CreatePlugsFromPinList();
        m->SetupPlugs();
        return m;
    };
    P* x = add_inner();
    P* y = add_inner();
    h.Connect(a, P::PN_OUT, x, P::PN_IN);
    h.Connect(x, P::PN_OUT, y, P::PN_IN);
    h.Connect(y, P::PN_OUT, d, P::PN_IN);
    c->SetPolyphonic(true);

    auto* copy = static_cast<ug_container*>(c->Clone());
    // The map pairs the original container with its copy. Wires between modules inside are remade
    // between their copies, while a wire from outside keeps its shared source.
    copy->ConnectClone(c, {{c, copy}});
    // The copied modules stand in the same order as the originals, which is what lets index 0 be
    // taken for x and 1 for y.
    ASSERT_EQ(copy->GetVoice(0)->modules.size(), 2u);
    auto* x2 = copy->GetVoice(0)->modules[0];
    auto* y2 = copy->GetVoice(0)->modules[1];
    EXPECT_EQ(x2->GetParentContainer(), copy);
    EXPECT_EQ(x2->GetCloneOriginal(), x);
    // The shared source feeds the copy; the copies are wired to each other.
    EXPECT_EQ(x2->GetPlug(P::PN_IN)->connectors.at(0)->from, a->GetPlug(P::PN_OUT));
    EXPECT_EQ(y2->GetPlug(P::PN_IN)->connectors.at(0)->from, x2->GetPlug(P::PN_OUT));
    EXPECT_EQ(x->GetPlug(P::PN_OUT)->connectors.size(), 1u);  // the original's wires are untouched
    // Both voices meet in an adder in front of the shared module.
    UPlug* d_in = d->GetPlug(P::PN_IN);
    // Wiring the second voice's y to d made a second source for that input, so an adder now takes
    // both.
    ASSERT_EQ(d_in->connectors.size(), 1u);
    ug_base* adder = d_in->connectors[0]->from->owner;
    ASSERT_NE(dynamic_cast<ug_adder2*>(adder), nullptr);
    EXPECT_EQ(y2->GetPlug(P::PN_OUT)->connectors.at(0)->to->owner, adder);
    h.Top().AddModule(copy);  // owned by the graph from here on
}

}  // namespace
