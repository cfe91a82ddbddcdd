// The library entry and the plug-in object as the host first meets them:
// refusals, the construction flag, the record, and the configuration
// tables.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "shell/EmbeddedProject.h"
#include "shell/VnVst.h"
#include "shell/param_info_new.h"
#include "testkit/MessageCapture.h"
#include "tests/shell/PluginRig.h"

using namespace shell_test;

// Each case builds a plug-in through MakePlugin, mostly with a RecordingHost standing in for the
// host and a ScopedProject supplying the document, then reads the effect record or sends opcodes
// through Dispatch and Text. Host and project are declared before the plug-in, so reverse
// destruction lets the plug-in go while both still exist. A ScopedProject takes either a project
// or an opener callback, and the callback form lets a test count, fail or time the opening. Two
// tables, speaker types and parameter order, call static logic directly and need no host.
TEST(PluginEntry, HostAnsweringZeroToTheVersionGetsNoPluginAndNothingIsBuilt)
{
    RecordingHost host;
    host.version = 0;
    int opened = 0;
    const std::vector<uint8_t> bytes = TestProject().Store();
    // The opener only counts and forwards; a refusal after the project was opened would leave the
    // count at 1.
    ScopedProject project([&](CVarnolaAppBase*, std::u16string& error) -> std::unique_ptr<PluginProject> {
        ++opened;
        return OpenProjectBytes(bytes, nullptr, error);
    });
    EXPECT_EQ(MakePlugin(), nullptr);
    EXPECT_EQ(opened, 0);
    // Exactly one call: the host is asked for its version and nothing more. The assertion also
    // guards the index into the list below.
    ASSERT_EQ(host.Calls().size(), 1u);
    EXPECT_EQ(host.Calls()[0].opcode, audioMasterVersion);
}

// Two refusals run in one process before a normal build, so the last expectation fails if either
// leaves something behind that blocks construction.
TEST(PluginEntry, NoProjectGivesNoPluginSaysWhyAndLeavesTheConstructionFlagFree)
{
    RecordingHost host;
    vn::testkit::MessageCapture boxes;
    {
        ScopedProject none(nullptr);
        EXPECT_EQ(MakePlugin(), nullptr);
        EXPECT_EQ(VnVstConstructionFlag(), 0);
        EXPECT_EQ(boxes.Last().text, u"no project");
    }
    {
        // This opener throws instead of returning null. The exception has to end inside
        // MakePlugin, which still answers null, and the flag must be released on that path too.
        ScopedProject throwing(
            [](CVarnolaAppBase*, std::u16string&) -> std::unique_ptr<PluginProject> { throw std::runtime_error("x"); });
        EXPECT_EQ(MakePlugin(), nullptr);
        EXPECT_EQ(VnVstConstructionFlag(), 0);
    }
    ScopedProject project(TestProject());
    EXPECT_NE(MakePlugin(), nullptr);
}

TEST(PluginEntry, RecordShowsTheProject)
{
    RecordingHost host;
    ScopedProject project(TestProject());
    auto p = MakePlugin();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->e->magic, kEffectMagic);
    // The four characters are packed with the first in the highest byte: 'T' 0x54, 's' 0x73, 'L'
    // 0x4C, 'v' 0x76 give 0x54734C76.
    EXPECT_EQ(p->e->uniqueID, static_cast<int32_t>(('T' << 24) | ('s' << 16) | ('L' << 8) | 'v'));
    EXPECT_EQ(p->e->numInputs, 2);
    EXPECT_EQ(p->e->numOutputs, 2);
    EXPECT_EQ(p->e->numParams, 1);
    EXPECT_EQ(p->e->numPrograms, 4);
    // Compared for equality, so a flag too many fails as well as a missing one.
    EXPECT_EQ(p->e->flags, effFlagsHasEditor | effFlagsCanReplacing | effFlagsProgramChunks);
    EXPECT_EQ(p->Text(effGetEffectName), "Test Level");
    EXPECT_EQ(p->Text(effGetProductString), "test product");
    EXPECT_EQ(p->Text(effGetVendorString), "Varnola vn-vst.example.org");
    EXPECT_EQ(p->Dispatch(effGetPlugCategory), kPlugCategEffect);
    EXPECT_EQ(p->Text(effGetProgramName), "Half");
}

TEST(PluginEntry, FlagsAndCategoryFollowTheDocument)
{
    RecordingHost host;
    struct Case {
        int32_t pluginFlags;
        bool canMono;
        int32_t channels;
        // Without effFlagsHasEditor, which the check adds to each row.
        int32_t flags;
        intptr_t category;
    };
    // Bit 0x1 makes a synth. Without it, three channels turn the category from effect to surround;
    // with it, four channels still report a synth, so the bit wins over the channel count.
    const Case cases[] = {
        {0x1, false, 2, effFlagsCanReplacing | effFlagsProgramChunks | effFlagsIsSynth, kPlugCategSynth},
        {0x0, true, 2, effFlagsCanReplacing | effFlagsProgramChunks | effFlagsCanMono, kPlugCategEffect},
        {0x0, false, 3, effFlagsCanReplacing | effFlagsProgramChunks, kPlugSurroundFx},
        {0x1, false, 4, effFlagsCanReplacing | effFlagsProgramChunks | effFlagsIsSynth, kPlugCategSynth},
    };
    for (const Case& c : cases) {
        LevelProject r = TestProject();
        r.pluginFlags = c.pluginFlags;
        r.canMono = c.canMono;
        r.channels = c.channels;
        // The project's own vendor text comes back unaltered, in place of the one
        // RecordShowsTheProject reads.
        r.vendor = CString(u"Maker");
        ScopedProject project(r);
        auto p = MakePlugin();
        ASSERT_TRUE(p);
        EXPECT_EQ(p->e->flags, c.flags | effFlagsHasEditor) << c.pluginFlags << " " << c.channels;
        EXPECT_EQ(p->Dispatch(effGetPlugCategory), c.category) << c.pluginFlags << " " << c.channels;
        EXPECT_EQ(p->Text(effGetVendorString), "Maker");
    }
}

TEST(PluginEntry, WithoutPatchAutomatorTheHostSeesOneProgram)
{
    RecordingHost host;
    LevelProject r = TestProject();
    r.patchAutomator = false;
    r.midiThrough = false;
    ScopedProject project(r);
    auto p = MakePlugin();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->e->numPrograms, 1);
    // Program 2 exists among the four of the unchanged project but not here; the request must
    // leave the current program at 0.
    p->Dispatch(effSetProgram, 0, 2);
    EXPECT_EQ(p->Dispatch(effGetProgram), 0);
}

TEST(PluginEntry, CanDoAnswersFromTheTopContainerAndTheFlags)
{
    RecordingHost host;
    struct Case {
        bool midi;
        int32_t flags;
        const char* text;
        intptr_t answer;
    };
    // Answers are 1 for yes, -1 for no and 0 for a text that is not known. The MIDI setting
    // decides both event texts, bit 0x8 decides sendVstTimeInfo, and matching is case-sensitive: a
    // capital R already gives 0.
    const Case cases[] = {
        {true, 0, "receiveVstMidiEvent", 1}, {true, 0, "sendVstMidiEvent", 1}, {false, 0, "receiveVstMidiEvent", -1},
        {false, 0, "sendVstMidiEvent", -1},  {true, 0, "sendVstTimeInfo", -1}, {true, 0x8, "sendVstTimeInfo", 1},
        {true, 0, "ReceiveVstMidiEvent", 0}, {true, 0, "receiveVstEvents", 0}, {true, 0, "", 0},
    };
    for (const Case& c : cases) {
        LevelProject r = TestProject();
        r.midiThrough = c.midi;
        r.pluginFlags = c.flags;
        ScopedProject project(r);
        auto p = MakePlugin();
        ASSERT_TRUE(p);
        // Dispatch needs a writable pointer, so the literal is copied into a string first.
        std::string text = c.text;
        EXPECT_EQ(p->Dispatch(effCanDo, 0, 0, text.data()), c.answer) << c.text << " midi=" << c.midi;
    }
}

TEST(PluginEntry, SpeakerArrangementTypeByChannelCount)
{
    // The index is the channel count: 1 gives 0, 2 gives 1, 10 gives 28. Counts of 11 and 12 share
    // -2 with a negative count, while 0 has its own answer, -1.
    const int32_t expected[] = {-1, 0, 1, 7, 9, 13, 15, 19, 22, 27, 28, -2, -2};
    for (int32_t n = 0; n < static_cast<int32_t>(std::size(expected)); ++n)
        EXPECT_EQ(SpeakerArrangementTypeForChannels(n), expected[n]) << n;
    EXPECT_EQ(SpeakerArrangementTypeForChannels(-1), -2);
}

TEST(PluginEntry, OutputPropertiesTable)
{
    RecordingHost host;
    struct Case {
        int32_t channels;
        int32_t pluginFlags;
        int32_t pinFlags;  // every output
    };
    // The stereo pin flag needs bit 0x2 and a fitting channel count: with three channels even the
    // first two outputs go without it.
    const Case cases[] = {{4, 0x2, kVstPinIsActive | kVstPinIsStereo},
                          {3, 0x2, kVstPinIsActive},
                          {2, 0x0, kVstPinIsActive},
                          {1, 0x2, kVstPinIsActive}};
    for (const Case& c : cases) {
        LevelProject r = TestProject();
        r.channels = c.channels;
        r.pluginFlags = c.pluginFlags;
        ScopedProject project(r);
        auto p = MakePlugin();
        ASSERT_TRUE(p);
        for (int32_t i = 0; i < c.channels; ++i) {
            VstPinProperties props;
            // Filled with a non-zero pattern so that the zero fields checked below must have been
            // written by the call.
            std::memset(&props, 0x55, sizeof props);
            ASSERT_EQ(p->Dispatch(effGetOutputProperties, i, 0, &props), 1);
            EXPECT_EQ(props.flags, c.pinFlags) << c.channels << " " << i;
            EXPECT_EQ(std::string(props.label), "Out " + std::to_string(i + 1));
            EXPECT_EQ(props.arrangementType, 0);
            EXPECT_EQ(props.future[0], 0);
        }
        VstPinProperties props;
        // One past the last output is refused, and so is input 0 although the plug-in has inputs;
        // only the return value counts here.
        EXPECT_EQ(p->Dispatch(effGetOutputProperties, c.channels, 0, &props), 0);
        EXPECT_EQ(p->Dispatch(effGetInputProperties, 0, 0, &props), 0);
    }
}

TEST(PluginEntry, SpeakerArrangementsAcceptMonoOnlyWithTheCanMonoFlag)
{
    RecordingHost host;
    for (bool canMono : {false, true}) {
        LevelProject r = TestProject();
        r.canMono = canMono;
        ScopedProject project(r);
        auto p = MakePlugin();
        ASSERT_TRUE(p);
        VstSpeakerArrangement mono{}, stereo{};
        mono.type = kSpeakerArrMono;
        mono.numChannels = 1;
        stereo.type = kSpeakerArrStereo;
        stereo.numChannels = 2;
        // The input arrangement travels in the value argument and the output arrangement in the
        // pointer argument.
        EXPECT_EQ(p->Dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&mono), &stereo),
                  canMono ? 1 : 0);
        VstSpeakerArrangement* in = nullptr;
        VstSpeakerArrangement* out = nullptr;
        // The call fills in two pointers to arrangements the test does not own. After a refused
        // proposal they still describe stereo in; after an accepted one, mono in.
        ASSERT_EQ(p->Dispatch(effGetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&in), &out), 1);
        ASSERT_TRUE(in && out);
        EXPECT_EQ(in->numChannels, canMono ? 1 : 2);
        EXPECT_EQ(in->type, canMono ? kSpeakerArrMono : kSpeakerArrStereo);
        EXPECT_EQ(out->numChannels, 2);
        // A missing input arrangement is refused whatever the flag.
        EXPECT_EQ(p->Dispatch(effSetSpeakerArrangement, 0, 0, &stereo), 0);
        if (canMono) {
            // One input channel is handed to the patch: the right output
            // follows the only input.
            p->Start();
            std::vector<std::vector<float>> i1{std::vector<float>(64, 0.4f)};
            std::vector<std::vector<float>> o(2, std::vector<float>(64));
            p->Process(i1, o, 64);
            p->Process(i1, o, 64);
            EXPECT_FLOAT_EQ(o[0][10], 0.2f);
            EXPECT_FLOAT_EQ(o[1][10], 0.2f);
        }
    }
}

namespace {

// Only the name and the persistence vary, the two things the sort looks at; the rest are fixed
// answers and ignored setters.
class FakeParameter final : public ExportedParameter {
public:
    FakeParameter(const char16_t* name, bool persistent) : name_(name), persistent_(persistent) {}
    CString GetName() const override { return name_; }
    CString GetDisplayText() const override { return CString(); }
    float GetNormalized() const override { return 0.0f; }
    void SetNormalized(float) override {}
    void SetNormalizedFromHost(float) override {}
    bool IsPersistent() const override { return persistent_; }
    bool IsPrivate() const override { return false; }
    bool IsQuietToHost() const override { return false; }
    void SetHostIndex(int32_t) override {}
    int32_t GetHandle() const override { return 0; }

private:
    CString name_;
    bool persistent_;
};

}  // namespace

TEST(PluginEntry, ParameterSortTable)
{
    struct Case {
        std::vector<std::pair<const char16_t*, bool>> delivered;  // name, persistent
        std::vector<const char16_t*> sorted;
    };
    const Case cases[] = {
        // Code-unit order: upper case before lower case.
        {{{u"cutoff", true}, {u"Resonance", true}, {u"Attack", true}}, {u"Attack", u"Resonance", u"cutoff"}},
        // Non-persistent after every persistent one, whatever its name.
        {{{u"A", false}, {u"z", true}, {u"B", true}}, {u"B", u"z", u"A"}},
        // Equal keys keep the order of delivery.
        {{{u"Gain", true}, {u"Gain", false}, {u"Gain", true}}, {u"Gain", u"Gain", u"Gain"}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        // The wrappers keep raw pointers to the fakes, and the list raw pointers to the wrappers.
        // Declared in this order, they are destroyed from the list back to the fakes.
        std::vector<std::unique_ptr<FakeParameter>> fakes;
        std::vector<std::unique_ptr<param_info_new>> owners;
        std::vector<param_info_new*> list;
        for (const auto& [name, persistent] : c.delivered) {
            fakes.push_back(std::make_unique<FakeParameter>(name, persistent));
            owners.push_back(std::make_unique<param_info_new>(fakes.back().get()));
            list.push_back(owners.back().get());
        }
        const std::vector<param_info_new*> sorted = VnVst::SortForHost(list);
        ASSERT_EQ(sorted.size(), c.sorted.size());
        // Names cannot tell the three "Gain" entries apart, so their order is checked by address
        // below.
        for (size_t i = 0; i < sorted.size(); ++i) EXPECT_EQ(sorted[i]->GetName(), c.sorted[i]) << i;
    }
    // Stability: the two persistent "Gain" keep their delivery order.
    FakeParameter g1(u"Gain", true), g2(u"Gain", true);
    param_info_new a(&g1), b(&g2);
    const auto sorted = VnVst::SortForHost({&a, &b});
    EXPECT_EQ(sorted[0], &a);
    EXPECT_EQ(sorted[1], &b);
}

// The opener runs during construction, so counting the threads inside it shows whether two
// constructions overlap.
TEST(PluginEntryThreads, TwoInstancesBuiltAtOnceAreConstructedOneAfterTheOther)
{
    RecordingHost host;
    std::atomic<int> inside{0}, most{0};
    const std::vector<uint8_t> bytes = TestProject().Store();
    ScopedProject project([&](CVarnolaAppBase*, std::u16string& error) -> std::unique_ptr<PluginProject> {
        const int now = ++inside;
        int seen = most.load();
        // Raises the high-water mark. A failed exchange reloads seen, so the loop ends once this
        // count is stored or another thread has stored one at least as high.
        while (now > seen && !most.compare_exchange_weak(seen, now)) {}
        // Keeps the first thread inside long enough for the second to arrive; without serialised
        // construction the mark would reach 2.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        --inside;
        return OpenProjectBytes(bytes, nullptr, error);
    });
    std::unique_ptr<Plugin> a, b;
    std::thread ta([&] { a = MakePlugin(); });
    std::thread tb([&] { b = MakePlugin(); });
    // Both joins come before a, b and the counters are read, since the threads write them.
    ta.join();
    tb.join();
    EXPECT_TRUE(a && b);
    EXPECT_EQ(most.load(), 1);
    EXPECT_EQ(VnVstConstructionFlag(), 0);
}
