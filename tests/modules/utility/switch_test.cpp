// The two switches: duplicated pins, selection at the exact sample, and
// unselected paths that cost nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "document/CUG.h"
#include "engine/UPlug.h"
#include "engine/USampBlock.h"
#include "modules/utility/ug_switch.h"
#include "registry/IPlug.h"
#include "tests/graph/DocumentGraphRig.h"
#include "tests/modules/utility/ModuleTables.h"
#include "tests/modules/utility/ModuleUnderTest.h"

namespace {

using utility_test::ExpectPins;
using utility_test::PinShape;
using vn::testkit::PinNamed;

// Short name for the rig's block length, so that run lengths and sample times below can be written
// as whole blocks.
constexpr int kBlock = ModuleUnderTest::kBlock;

// Starts at 0.001 and not at 0, so even sample 0 of a routed ramp differs from the zeros of an
// unselected output. The values rise with t, so a path that is one sample late or early fails the
// comparison as well.
float Ramp(uint32_t t)
{
    return 0.001f * static_cast<float>(t + 1);
}

TEST(Switches, DuplicatedPinsAreListedAsTheDocumentExpects)
{
    PinList one_to_many, many_to_one;
    ug_switch().ListPins(one_to_many);
    ug_switch2().ListPins(many_to_one);
    // The spare pin stands last in both lists, so the copies a document wires up can follow the
    // fixed pins without moving their indices.
    const PinShape kOneToMany[] = {{u"Choice", DR_IN, DT_ENUM, u"0", 0},
                                   {u"Input", DR_IN, DT_FSAMPLE, u"0", IO_LINEAR_INPUT},
                                   {u"Spare Output", DR_OUT, DT_FSAMPLE, u"", 0x4c}};
    const PinShape kManyToOne[] = {{u"Choice", DR_IN, DT_ENUM, u"0", 0},
                                   {u"Output", DR_OUT, DT_FSAMPLE, u"0", 0},
                                   {u"Spare Input", DR_IN, DT_FSAMPLE, u"", 0x24c}};
    ExpectPins(one_to_many, 0, kOneToMany);
    ExpectPins(many_to_one, 0, kManyToOne);
    EXPECT_EQ(std::u16string_view(one_to_many[0].enum_list), u"{AUTO}");
    EXPECT_EQ(std::u16string_view(many_to_one[0].notes), std::u16string_view(kSwitchChoiceHint));
}

TEST(Switches, TheDocumentGivesOneOutputPlugPerWiredCopy)
{
    // Three wires from the spare output make three outputs; "Choice" (0 from
    // the document, then 2) routes the plug-in's input to one of them.
    graph_test::GraphRig rig;
    CUG* sw = rig.b.AddModule(rig.b.Root(), CString(u"Switch (1->Many)"), CString(u"Switch"));
    ASSERT_NE(rig.b.Connect(rig.b.Root(), PinNamed(rig.in, CString(u"Audio")), PinNamed(sw, CString(u"Input"))),
              nullptr);
    std::vector<CUG*> sinks;
    for (int k = 0; k < 3; ++k) {
        sinks.push_back(rig.b.AddModule(rig.b.Root(), CString(u"Rectifier")));
        ASSERT_NE(rig.b.Connect(rig.b.Root(), PinNamed(sw, CString(u"Spare Output")),
                                PinNamed(sinks.back(), CString(u"Signal in"))),
                  nullptr);
    }
    rig.Build();
    // The DSP module is fetched only after Build, and the cast also proves that the document's
    // type name led to the right class.
    auto* dsp = dynamic_cast<ug_switch*>(sw->GetDspModule());
    ASSERT_NE(dsp, nullptr);
    // Three wires give three plugs after the fixed ones: the spare pin itself adds no fourth
    // output.
    EXPECT_EQ(dsp->GetPlugCount(), ug_switch::PN_FIRST_OUTPUT + 3);
    auto output = [dsp](int k) { return dsp->GetPlug(ug_switch::PN_FIRST_OUTPUT + k)->GetSamplePointer(); };
    rig.Block(0.25f);
    rig.Block(0.25f);
    EXPECT_EQ(dsp->Selected(), 0);
    EXPECT_EQ(output(0)[10], 0.25f);
    const int32_t choice = 2;
    // The event is stamped with the module's current clock, so it takes effect in the next block.
    // The value is passed as four raw bytes, which is why the local is an int32_t.
    dsp->QueuePinEvent(dsp->sample_clock, ug_switch::PN_CHOICE, DT_ENUM, &choice, 4);
    rig.Block(0.25f);
    rig.Block(0.25f);
    EXPECT_EQ(dsp->Selected(), 2);
    // Output 0 carried 0.25 before the change, so its 0 here shows that a deselected output is
    // cleared and does not keep its last value.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(output(k)[10], k == 2 ? 0.25f : 0.0f) << k;
}

TEST(SwitchOneToMany, TheSelectionMovesAtTheExactSample)
{
    // Choice 1, then 2 from sample 100 while the input streams: output 1
    // announces ST_STATIC there and carries zeros on; output 2 announces
    // ST_RUN and carries the input from that sample.
    ModuleUnderTest mut(new ug_switch(), 3, DR_OUT);
    mut.Set(ug_switch::PN_CHOICE, u"1");
    mut.Stream(0, &Ramp);
    // Queued before Start with an absolute sample time; 100 is where both routes must change over
    // in the same sample.
    mut.Send<int32_t>(100, ug_switch::PN_CHOICE, 2);
    // Start gets the total number of frames that the later Run calls add up to, here one run of
    // six blocks.
    mut.Start(6 * kBlock);
    mut.Run(6 * kBlock);
    for (uint32_t t = 0; t < 6 * kBlock; ++t) {
        ASSERT_EQ(mut.Output(0)[t], 0.0f) << t;
        ASSERT_EQ(mut.Output(1)[t], t < 100 ? Ramp(t) : 0.0f) << t;
        ASSERT_EQ(mut.Output(2)[t], t < 100 ? 0.0f : Ramp(t)) << t;
    }
    // These are complete logs, so extra entries fail too. Output 0 is unselected before and after
    // the change, and the move from 1 to 2 must not make it announce again.
    EXPECT_EQ(mut.States(0), (std::vector<Announcement>{{0, ST_STATIC}}));
    EXPECT_EQ(mut.States(1), (std::vector<Announcement>{{0, ST_RUN}, {100, ST_STATIC}}));
    EXPECT_EQ(mut.States(2), (std::vector<Announcement>{{0, ST_STATIC}, {100, ST_RUN}}));
}

TEST(SwitchOneToMany, AnyChoiceSelectsAnOutput)
{
    // With three outputs the valid choices are 0 to 2. A choice of 7 ends at the last output and
    // -1 at the first, so an out-of-range value never leaves the input unrouted.
    for (const auto& [choice, selected] : {std::pair{u"7", 2}, std::pair{u"-1", 0}, std::pair{u"1", 1}}) {
        ModuleUnderTest mut(new ug_switch(), 3, DR_OUT);
        mut.Set(ug_switch::PN_CHOICE, choice);
        mut.Hold(0, 0.4f);
        mut.Start(2 * kBlock);
        mut.Run(2 * kBlock);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(mut.Output(k).back(), k == selected ? 0.4f : 0.0f) << k;
        EXPECT_EQ(static_cast<ug_switch*>(mut.module)->Selected(), selected);
    }
}

TEST(SwitchOneToMany, UnselectedOutputsAreLeftAloneAfterTheirBlockOfZeros)
{
    // Once its block of zeros is written nothing touches an unselected
    // output: a value put into its buffer stays there.
    ModuleUnderTest mut(new ug_switch(), 3, DR_OUT);
    // The middle output is selected, which leaves an unselected one on either side of it.
    mut.Set(ug_switch::PN_CHOICE, u"1");
    mut.Stream(0, &Ramp);
    mut.Start(8 * kBlock);
    mut.Run(4 * kBlock);
    for (int k : {0, 2})
        mut.module->GetPlug(ug_switch::PN_FIRST_OUTPUT + k)->GetSampleBlock()->SetRange(0, kBlock, 7.0f);
    // The second half runs on the altered buffers. Had the module gone on clearing output 0 in
    // each block, the 7.0 would be gone from the recording.
    mut.Run(4 * kBlock);
    for (uint32_t t = 4 * kBlock; t < 8 * kBlock; ++t) {
        ASSERT_EQ(mut.Output(0)[t], 7.0f) << t;
        ASSERT_EQ(mut.Output(1)[t], Ramp(t)) << t;
    }
}

TEST(SwitchManyToOne, FollowsOnlyTheSelectedInput)
{
    // Input 1 selected and static while inputs 0 and 2 stream: the output is
    // static and the module sleeps. From sample 300 Choice picks input 2:
    // the output streams it from that sample.
    ModuleUnderTest mut(new ug_switch2(), 3);
    mut.Set(ug_switch2::PN_CHOICE, u"1");
    mut.Stream(0, &Ramp);
    mut.Hold(1, 0.3f);
    // The negated ramp tells input 2 from input 0: a wrong selection shows up as a wrong sign.
    mut.Stream(2, [](uint32_t t) { return -Ramp(t); });
    mut.Start(8 * kBlock);
    mut.Run(4 * kBlock);
    // Checked before the event is sent, while the inputs that are not selected still stream, so
    // their activity alone must not keep the module awake.
    EXPECT_TRUE(mut.Asleep().back());
    mut.Send<int32_t>(300, ug_switch2::PN_CHOICE, 2);
    mut.Run(4 * kBlock);
    // Sample 300 must already hold -Ramp(300), which is -0.301, although the module was asleep
    // when the event was queued.
    for (uint32_t t = 0; t < 8 * kBlock; ++t) ASSERT_EQ(mut.Output(0)[t], t < 300 ? 0.3f : -Ramp(t)) << t;
    EXPECT_EQ(mut.States(0), (std::vector<Announcement>{{0, ST_STATIC}, {300, ST_RUN}}));
}

TEST(SwitchManyToOne, AnnouncesWhenTheSelectedInputStopsAndWhenAStaticOneIsChosen)
{
    ModuleUnderTest mut(new ug_switch2(), 2);
    mut.Set(ug_switch2::PN_CHOICE, u"0");
    // Samples and announcements have to agree: the values become constant at 100, the same sample
    // at which the input announces ST_STATIC.
    mut.Play(0, [](uint32_t t) { return t < 100 ? Ramp(t) : 0.2f; }, {{0, ST_RUN}, {100, ST_STATIC}});
    mut.Hold(1, -0.4f);
    mut.Send<int32_t>(200, ug_switch2::PN_CHOICE, 1);
    mut.Start(6 * kBlock);
    mut.Run(6 * kBlock);
    // The state is ST_STATIC before and after sample 200, but the held value goes from 0.2 to
    // -0.4. The second ST_STATIC has to be announced all the same, since it is what tells a reader
    // about the new value.
    EXPECT_EQ(mut.States(0), (std::vector<Announcement>{{0, ST_RUN}, {100, ST_STATIC}, {200, ST_STATIC}}));
    EXPECT_EQ(mut.Output(0)[199], 0.2f);
    EXPECT_EQ(mut.Output(0)[200], -0.4f);
    EXPECT_TRUE(mut.Asleep().back());
}

}  // namespace
