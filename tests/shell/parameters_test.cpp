// Host parameters and programs: the thread rule, the host echo, program
// changes from either thread, names, and the state block.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <thread>

#include "engine/VnAudioMaster.h"
#include "shell/VnVst.h"
#include "testkit/MessageCapture.h"
#include "tests/shell/PluginRig.h"

using namespace shell_test;

namespace {

// A started plug-in over one stored project, with a host that records its calls. Members are built
// in the order they are declared, so the plug-in is made after the host and the project are in
// place and destroyed before either. Keep `p` last.
struct Rig {
    // Both short forms end in the constructor that takes bytes, which keeps them in `stored`. A
    // test that needs a second instance of the same project builds it from those bytes.
    Rig() : Rig(TestProject()) {}
    explicit Rig(const LevelProject& record) : Rig(record.Store()) {}
    // Rigs of one stored project give their parameters the same handles.
    explicit Rig(const std::vector<uint8_t>& bytes) : stored(bytes), project(bytes), p(MakePlugin())
    {
        EXPECT_TRUE(p);
        p->Start(44100.0f, 64);
    }
    // The settled level (a change glides).
    float Level() { return RunConstant(*p, 1.0f, 1.0f, 64, kSettleFrames / 64 + 1)[0][63]; }
    // The parameter as the patch holds it, reached without the host's SetParameter, so a change
    // made through it starts inside the plug-in. `at` throws if the project exports no parameter.
    ExportedParameter& Patch() { return *p->Object().GetTopContainer()->CreateVstParameters().at(0); }

    std::vector<uint8_t> stored;
    RecordingHost host;
    ScopedProject project;
    std::unique_ptr<Plugin> p;
};

// Stands in for the host's audio thread. The join comes before the return, so the calls never
// overlap with the test's own: what is tested is which thread calls, not a race.
void OnOtherThread(const std::function<void()>& f)
{
    std::thread t(f);
    t.join();
}

}  // namespace

// Input of 1 on the left and -1 on the right makes each output sample the gain itself, with its
// sign showing the channel.
TEST(HostParameters, GuiThreadChangeAppliesWithTheNextQueueServiceWithoutEcho)
{
    Rig rig;
    EXPECT_FLOAT_EQ(rig.Level(), 0.5f);
    rig.p->SetParameter(0, 0.2f);
    // The host reads its value back at once, before a block has run.
    EXPECT_FLOAT_EQ(rig.p->GetParameter(0), 0.2f);
    // Just enough blocks for the queue to be served. The level has left 0.5 but may still be
    // gliding, so this checks only the direction; the exact 0.2 waits for the settling run.
    const auto first = RunConstant(*rig.p, 1.0f, -1.0f, 64, kQueueServiceFrames / 64 + 1);
    EXPECT_LT(first[0][63], 0.5f);
    const auto out = RunConstant(*rig.p, 1.0f, -1.0f, 64, kSettleFrames / 64 + 1);
    EXPECT_FLOAT_EQ(out[0][63], 0.2f);
    EXPECT_FLOAT_EQ(out[1][63], -0.2f);
    EXPECT_TRUE(rig.host.CallsOf(audioMasterAutomate).empty());
    // The parameter's display is ten times its normalized value: 0.2 reads "2.00".
    EXPECT_EQ(rig.p->Text(effGetParamDisplay, 0), "2.00");
}

// The second call sets the value already held and must not reach the host again. Without that
// check the host would record the same automation point twice.
TEST(HostParameters, PatchSideChangeIsReportedToTheHostOnce)
{
    Rig rig;
    rig.Patch().SetNormalized(0.75f);
    rig.Patch().SetNormalized(0.75f);
    const auto calls = rig.host.CallsOf(audioMasterAutomate);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].index, 0);
    EXPECT_FLOAT_EQ(calls[0].opt, 0.75f);
    EXPECT_FLOAT_EQ(rig.p->GetParameter(0), 0.75f);
    EXPECT_FLOAT_EQ(rig.Level(), 0.75f);
}

// The project has one parameter, so 1 and -1 are the nearest indices outside the range on either
// side. Reading index 1 gives 0 and not the 0.9 just sent, its name is empty, and parameter 0
// keeps its level.
TEST(HostParameters, UnchangedValueAndInvalidIndexDoNothing)
{
    Rig rig;
    rig.p->SetParameter(0, 0.5f);
    rig.p->SetParameter(1, 0.9f);
    rig.p->SetParameter(-1, 0.9f);
    EXPECT_FLOAT_EQ(rig.p->GetParameter(1), 0.0f);
    EXPECT_EQ(rig.p->Text(effGetParamName, 1), "");
    EXPECT_EQ(rig.p->Dispatch(effCanBeAutomated, 1), 0);
    EXPECT_EQ(rig.p->Dispatch(effCanBeAutomated, 0), 1);
    EXPECT_FLOAT_EQ(rig.Level(), 0.5f);
}

// Each case starts again from 0.5, so a NaN that is ignored shows as 0.5 and cannot pass on what
// the case before left. The same values then go through the other thread, whose path has to clamp
// them too: 7 gives 1, -3 gives 0.
TEST(HostParameters, ValuesOutsideZeroToOneAreClampedAndNaNIsIgnored)
{
    Rig rig;
    struct Case {
        float value;
        float level;
    };
    const Case cases[] = {{std::nanf(""), 0.5f}, {INFINITY, 1.0f}, {-INFINITY, 0.0f}, {7.0f, 1.0f}, {-3.0f, 0.0f}};
    for (const Case& c : cases) {
        rig.p->SetParameter(0, 0.5f);
        rig.Level();
        rig.p->SetParameter(0, c.value);
        EXPECT_FLOAT_EQ(rig.Level(), c.level) << c.value;
        EXPECT_FLOAT_EQ(rig.p->GetParameter(0), c.level) << c.value;
        OnOtherThread([&] { rig.p->SetParameter(0, 0.5f); });
        rig.Level();
        OnOtherThread([&] { rig.p->SetParameter(0, c.value); });
        EXPECT_FLOAT_EQ(rig.Level(), c.level) << "from the audio thread " << c.value;
    }
}

// The name has 40 characters; what remains is three runs of ten digits and one more "0", 31 in
// all.
TEST(HostParameters, LongNamesAreCutTo31Characters)
{
    LevelProject r = TestProject();
    r.parameterName = CString(u"0123456789012345678901234567890123456789");
    Rig rig(r);
    EXPECT_EQ(rig.p->Text(effGetParamName, 0), "0123456789012345678901234567890");
}

// Both changes are made before a block runs, so the audio side meets them together and must end at
// 0.3, not at the earlier 0.1.
TEST(HostParametersThreads, OffThreadChangesQueueOnceAndTheLatestValueWins)
{
    Rig rig;
    EXPECT_FLOAT_EQ(rig.Level(), 0.5f);
    OnOtherThread([&] {
        rig.p->SetParameter(0, 0.1f);
        rig.p->SetParameter(0, 0.3f);
    });
    EXPECT_FLOAT_EQ(rig.p->GetParameter(0), 0.3f);
    EXPECT_FLOAT_EQ(rig.Level(), 0.3f);
    // Queued from the audio thread, the change is not echoed to the host.
    EXPECT_TRUE(rig.host.CallsOf(audioMasterAutomate).empty());
}

TEST(HostPrograms, SelectingAProgramChangesTheLevelAndTheName)
{
    Rig rig;
    // Drops the calls recorded while the plug-in started, so the counts below belong to the
    // program change alone.
    rig.host.Clear();
    rig.p->Dispatch(effSetProgram, 0, 1);
    EXPECT_EQ(rig.p->Dispatch(effGetProgram), 1);
    EXPECT_EQ(rig.p->Text(effGetProgramName), "Unity");
    EXPECT_FLOAT_EQ(rig.Level(), 1.0f);
    EXPECT_FLOAT_EQ(rig.p->GetParameter(0), 1.0f);
    // The host is asked to show the programs again and told the program's
    // value once.
    EXPECT_EQ(rig.host.CallsOf(audioMasterUpdateDisplay).size(), 1u);
    // Unlike a value the host sets itself, this one changed as a result of the program, so the
    // host has to be told: 0.5 became 1.
    const auto told = rig.host.CallsOf(audioMasterAutomate);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].index, 0);
    EXPECT_FLOAT_EQ(told[0].opt, 1.0f);
    // The program count and the current program change nothing.
    rig.p->Dispatch(effSetProgram, 0, 4);
    // Valid programs are 0 to 3, so 4 and -1 lie just outside and program 1 stays selected.
    rig.p->Dispatch(effSetProgram, 0, -1);
    EXPECT_EQ(rig.p->Dispatch(effGetProgram), 1);
    char name[64] = {};
    EXPECT_EQ(rig.p->Dispatch(effGetProgramNameIndexed, 3, 0, name), 1);
    EXPECT_STREQ(name, "Mute");
    // Patch memory names programs beyond the project's own count too.
    EXPECT_EQ(rig.p->Dispatch(effGetProgramNameIndexed, 9, 0, name), 1);
}

// The copy takes the current program as it stands, with the new name and the 0.6 set a moment
// before. Program 3 is the last that can receive it; 4 is refused with 0.
TEST(HostPrograms, ProgramNameAndCopy)
{
    Rig rig;
    char renamed[] = "Renamed";
    rig.p->Dispatch(effSetProgramName, 0, 0, renamed);
    EXPECT_EQ(rig.p->Text(effGetProgramName), "Renamed");
    rig.p->SetParameter(0, 0.6f);
    EXPECT_EQ(rig.p->Dispatch(effCopyProgram, 3), 1);
    EXPECT_EQ(rig.p->Dispatch(effCopyProgram, 4), 0);
    rig.p->Dispatch(effSetProgram, 0, 3);
    EXPECT_EQ(rig.p->Text(effGetProgramName), "(Copy 1) Renamed");
    EXPECT_FLOAT_EQ(rig.Level(), 0.6f);
}

TEST(HostProgramsThreads, ProgramFromTheAudioThreadReachesBothSides)
{
    Rig rig;
    OnOtherThread([&] { rig.p->Dispatch(effSetProgram, 0, 2); });
    // The host sees the new program at once, before a block or an idle turn.
    EXPECT_EQ(rig.p->Dispatch(effGetProgram), 2);
    EXPECT_FLOAT_EQ(rig.Level(), 0.25f);
    // The patch on the GUI side catches up in the idle turn, so its program and the parameter's
    // value are checked only after it.
    rig.p->Dispatch(effIdle);
    EXPECT_EQ(rig.p->Object().GetTopContainer()->GetProgram(), 2);
    EXPECT_FLOAT_EQ(rig.p->GetParameter(0), 0.25f);
}

// The GUI side follows a program the audio side took without changing the
// program there a second time, which would undo values set in between.
TEST(HostProgramsThreads, AValueSetAfterAProgramFromTheAudioThreadOutlastsTheGuiFollowingIt)
{
    Rig rig;
    OnOtherThread([&] { rig.p->Dispatch(effSetProgram, 0, 2); });
    EXPECT_FLOAT_EQ(rig.Level(), 0.25f);
    // Set between the audio side's program change and the idle turn that follows it. If the idle
    // turn applied program 2 again, the level would fall back from 0.35 to 0.25.
    rig.p->SetParameter(0, 0.35f);
    rig.p->Dispatch(effIdle);
    EXPECT_EQ(rig.p->Object().GetTopContainer()->GetProgram(), 2);
    EXPECT_FLOAT_EQ(rig.Level(), 0.35f);
    EXPECT_FLOAT_EQ(rig.p->GetParameter(0), 0.35f);
}

// Built by hand because Rig starts the engine in its constructor, and here the program has to
// arrive before Start.
TEST(HostProgramsThreads, ProgramWithoutAnEngineStillChangesThePatch)
{
    RecordingHost host;
    ScopedProject project(TestProject());
    auto p = MakePlugin();
    ASSERT_TRUE(p);
    OnOtherThread([&] { p->Dispatch(effSetProgram, 0, 1); });
    p->Dispatch(effIdle);
    EXPECT_EQ(p->Object().GetTopContainer()->GetProgram(), 1);
    p->Start(44100.0f, 64);
    // The very first sample is already 1: the engine begins at the chosen program's level and does
    // not glide there from 0.5.
    EXPECT_FLOAT_EQ(RunConstant(*p, 1.0f, 1.0f, 64)[0][0], 1.0f);
}

namespace {

// The bytes are copied at once, so blocks from different moments can be compared. A preset is the
// current program alone, otherwise the block is the whole bank; a size of zero or a null pointer
// gives an empty vector.
std::vector<uint8_t> Chunk(Plugin& p, bool preset)
{
    void* data = nullptr;
    const auto size = p.Dispatch(effGetChunk, preset ? 1 : 0, 0, &data);
    const auto* bytes = static_cast<const uint8_t*>(data);
    return size > 0 && bytes ? std::vector<uint8_t>(bytes, bytes + size) : std::vector<uint8_t>{};
}

// Takes the bytes by value because the call needs a pointer it may write through; the caller's
// block stays as it was. Returns 1 when the block is taken and 0 when it is refused.
intptr_t SetChunk(Plugin& p, std::vector<uint8_t> bytes, bool preset)
{
    return p.Dispatch(effSetChunk, preset ? 1 : 0, static_cast<intptr_t>(bytes.size()), bytes.data());
}

}  // namespace

TEST(HostChunks, BankAndProgramRoundTrip)
{
    Rig rig;
    // Program 0 is edited and then left for program 2, so the bank must carry a change in a
    // program that is no longer current, while the program block holds program 2.
    rig.p->SetParameter(0, 0.8f);
    char renamed[] = "Loud";
    rig.p->Dispatch(effSetProgramName, 0, 0, renamed);
    rig.p->Dispatch(effSetProgram, 0, 2);
    const std::vector<uint8_t> bank = Chunk(*rig.p, false);
    const std::vector<uint8_t> program = Chunk(*rig.p, true);
    ASSERT_FALSE(bank.empty());

    // Another instance of the project takes the bank: the same programs; the
    // block holds names and values, so its current program stays.
    Rig other(rig.stored);
    other.host.Clear();
    ASSERT_EQ(SetChunk(*other.p, bank, false), 1);
    // Loaded values are not host automation.
    EXPECT_TRUE(other.host.CallsOf(audioMasterAutomate).empty());
    EXPECT_EQ(Chunk(*other.p, false), bank);
    EXPECT_EQ(other.p->Dispatch(effGetProgram), 0);
    EXPECT_EQ(other.p->Text(effGetProgramName), "Loud");
    EXPECT_FLOAT_EQ(other.Level(), 0.8f);
    other.p->Dispatch(effSetProgram, 0, 2);
    EXPECT_FLOAT_EQ(other.Level(), 0.25f);
    // A program block goes into the current program only.
    other.p->Dispatch(effSetProgram, 0, 3);
    other.host.Clear();
    ASSERT_EQ(SetChunk(*other.p, program, true), 1);
    EXPECT_TRUE(other.host.CallsOf(audioMasterAutomate).empty());
    EXPECT_EQ(other.p->Dispatch(effGetProgram), 3);
    // Program 3 was "Mute" and now has the name and level of program 2, from which the block was
    // taken.
    EXPECT_EQ(other.p->Text(effGetProgramName), "Quarter");
    EXPECT_FLOAT_EQ(other.Level(), 0.25f);
    other.p->Dispatch(effSetProgram, 0, 1);
    EXPECT_FLOAT_EQ(other.Level(), 1.0f);
}

TEST(HostChunks, DamagedBlockChangesNothingAndSaysWhy)
{
    Rig rig;
    const std::vector<uint8_t> good = Chunk(*rig.p, false);
    rig.p->Dispatch(effSetProgram, 0, 1);
    const std::vector<uint8_t> before = Chunk(*rig.p, false);

    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
        bool preset;
        bool reported;  // a block of an unknown version is passed over silently
    };
    // Each case damages a fresh copy of the good block. The second leaves the bytes alone and is
    // wrong only in being sent as a preset.
    const Case cases[] = {
        {"unknown version", [](std::vector<uint8_t>& b) { b.at(0) ^= 0x5A; }, false, false},
        {"a bank given as a program", [](std::vector<uint8_t>&) {}, true, true},
        {"cut short", [](std::vector<uint8_t>& b) { b.resize(b.size() - 3); }, false, true},
        {"only the version", [](std::vector<uint8_t>& b) { b.resize(6); }, false, true},
        {"huge parameter count", [](std::vector<uint8_t>& b) { b.at(7) = 0x7F; }, false, true},
    };
    const std::u16string why = u"The patch data is damaged or incomplete. Nothing of it was loaded.";
    for (const Case& c : cases) {
        // One capture for each case, so the count starts at zero and a message cannot be credited
        // to the next case.
        vn::testkit::MessageCapture boxes;
        std::vector<uint8_t> bytes = good;
        c.damage(bytes);
        EXPECT_EQ(SetChunk(*rig.p, bytes, c.preset), 0) << c.name;
        EXPECT_EQ(Chunk(*rig.p, false), before) << c.name;
        if (c.reported) {
            ASSERT_EQ(boxes.Count(), 1u) << c.name;
            EXPECT_EQ(boxes.Last().text, why) << c.name;
        } else {
            EXPECT_EQ(boxes.Count(), 0u) << c.name;
        }
    }
    EXPECT_EQ(rig.p->Dispatch(effSetChunk, 0, 0, nullptr), 0);
    EXPECT_FLOAT_EQ(rig.Level(), 1.0f);
}

TEST(HostChunks, RandomDamageIsTakenWholeOrRefusedWhole)
{
    Rig rig;
    rig.p->SetParameter(0, 0.3f);
    const std::vector<uint8_t> good = Chunk(*rig.p, false);
    // A fixed seed, so the round named in a failure can be run again with the same bytes.
    std::mt19937 random(1234);
    for (int round = 0; round < 400; ++round) {
        std::vector<uint8_t> bytes = good;
        const int changes = 1 + static_cast<int>(random() % 4);
        // A byte may be overwritten with the value it already had, and a changed byte may still be
        // valid, so a round can end in either outcome. The test asks only that a refusal leaves
        // the bank unchanged.
        for (int k = 0; k < changes; ++k) bytes[random() % bytes.size()] = static_cast<uint8_t>(random());
        // About a quarter of the blocks are also cut, to anything from empty to one byte short.
        if (random() % 4 == 0) bytes.resize(random() % bytes.size());
        vn::testkit::MessageCapture boxes;
        const std::vector<uint8_t> before = Chunk(*rig.p, false);
        if (SetChunk(*rig.p, bytes, random() % 2 == 0) == 0) {
            ASSERT_EQ(Chunk(*rig.p, false), before) << "round " << round;
        }
        // Whatever was taken, the plug-in still plays a finite level.
        const float level = rig.Level();
        ASSERT_TRUE(std::isfinite(level)) << "round " << round;
        // Puts the good bank back, so damage that was accepted does not add up from round to
        // round.
        ASSERT_EQ(SetChunk(*rig.p, good, false), 1) << "round " << round;
    }
}

TEST(HostChunks, NonFiniteLevelsInABlockAreRefusedAndHugeOnesStayFinite)
{
    Rig rig;
    rig.p->SetParameter(0, 0.3f);
    const std::vector<uint8_t> good = Chunk(*rig.p, false);
    // The level's stored value (3 V) in the block.
    const float stored = 3.0f;
    std::vector<size_t> at;
    // Compares bytes at every offset, as the value need not be aligned within the block. Every
    // match is replaced below.
    for (size_t i = 0; i + 4 <= good.size(); ++i)
        if (std::memcmp(good.data() + i, &stored, 4) == 0) at.push_back(i);
    ASSERT_FALSE(at.empty());
    for (float bad : {std::nanf(""), INFINITY, -INFINITY, 1e30f, -1e30f}) {
        std::vector<uint8_t> bytes = good;
        for (size_t i : at) std::memcpy(bytes.data() + i, &bad, 4);
        const bool finite = std::isfinite(bad);
        vn::testkit::MessageCapture boxes;
        // A non-finite value is damage; a huge one is a value.
        EXPECT_EQ(SetChunk(*rig.p, bytes, false), finite ? 1 : 0) << bad;
        EXPECT_EQ(boxes.Count(), finite ? 0u : 1u) << bad;
        const auto out = RunConstant(*rig.p, 1.0f, 1.0f, 64, kSettleFrames / 64 + 1);
        // Looks at every sample and not just the settled one, since a bad value could also show
        // during the glide.
        for (float v : out[0]) {
            ASSERT_TRUE(std::isfinite(v)) << bad << " gives " << v;
        }
        // A refused block leaves the level at 0.3. For a huge value that was taken, only a finite
        // output is required.
        if (!finite) {
            EXPECT_FLOAT_EQ(out[0][63], 0.3f) << bad;
        }
        ASSERT_EQ(SetChunk(*rig.p, good, false), 1);
    }
}
