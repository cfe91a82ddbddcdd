// Host parameters and programs: the thread rule, the host echo, program
// changes from either thread, names, and the state block.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <thread>

#include "engine/VnAudioMaster.h"
#include "shell/VnVst.h"
#include "testkit/MessageCapture.h"
#include "tests/shell/PluginRig.h"

using namespace shell_test;

namespace {

struct Rig {
    Rig() : Rig(TestRecord()) {}
    explicit Rig(EffectProjectRecord record) : project(std::move(record)), p(MakePlugin())
    {
        EXPECT_TRUE(p);
        p->Start(44100.0f, 64);
    }
    float Level() { return RunConstant(*p, 1.0f, 1.0f, 64)[0][63]; }
    ExportedParameter& Patch() { return *p->Object().GetTopContainer()->CreateVstParameters().at(0); }

    RecordingHost host;
    ScopedProject project;
    std::unique_ptr<Plugin> p;
};

void OnOtherThread(const std::function<void()>& f)
{
    std::thread t(f);
    t.join();
}

}  // namespace

TEST(HostParameters, GuiThreadChangeAppliesFromTheNextBlockWithoutEcho)
{
    Rig rig;
    EXPECT_FLOAT_EQ(rig.Level(), 0.5f);
    rig.p->SetParameter(0, 0.2f);
    EXPECT_FLOAT_EQ(rig.p->GetParameter(0), 0.2f);
    const auto out = RunConstant(*rig.p, 1.0f, -1.0f, 64);
    EXPECT_FLOAT_EQ(out[0][0], 0.2f);
    EXPECT_FLOAT_EQ(out[1][63], -0.2f);
    EXPECT_TRUE(rig.host.CallsOf(audioMasterAutomate).empty());
    EXPECT_EQ(rig.p->Text(effGetParamDisplay, 0), "2.00");
}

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

TEST(HostParameters, LongNamesAreCutTo31Characters)
{
    EffectProjectRecord r = TestRecord();
    r.parameterName = CString(u"0123456789012345678901234567890123456789");
    Rig rig(r);
    EXPECT_EQ(rig.p->Text(effGetParamName, 0), "0123456789012345678901234567890");
}

TEST(HostParametersThreads, OffThreadChangesQueueOnceAndTheLatestValueWins)
{
    Rig rig;
    EXPECT_FLOAT_EQ(rig.Level(), 0.5f);
    OnOtherThread([&] {
        rig.p->SetParameter(0, 0.1f);
        rig.p->SetParameter(0, 0.3f);
    });
    EXPECT_FLOAT_EQ(rig.p->GetParameter(0), 0.3f);
    const auto out = RunConstant(*rig.p, 1.0f, 1.0f, 64);
    EXPECT_FLOAT_EQ(out[0][0], 0.3f);
    // Queued from the audio thread, the change is not echoed to the host.
    EXPECT_TRUE(rig.host.CallsOf(audioMasterAutomate).empty());
}

TEST(HostPrograms, SelectingAProgramChangesTheLevelAndTheName)
{
    Rig rig;
    rig.p->Dispatch(effSetProgram, 0, 1);
    EXPECT_EQ(rig.p->Dispatch(effGetProgram), 1);
    EXPECT_EQ(rig.p->Text(effGetProgramName), "Unity");
    EXPECT_FLOAT_EQ(rig.Level(), 1.0f);
    EXPECT_FLOAT_EQ(rig.p->GetParameter(0), 1.0f);
    // A program change is not host automation.
    EXPECT_TRUE(rig.host.CallsOf(audioMasterAutomate).empty());
    // The program count and the current program change nothing.
    rig.p->Dispatch(effSetProgram, 0, 4);
    rig.p->Dispatch(effSetProgram, 0, -1);
    EXPECT_EQ(rig.p->Dispatch(effGetProgram), 1);
    char name[64] = {};
    EXPECT_EQ(rig.p->Dispatch(effGetProgramNameIndexed, 3, 0, name), 1);
    EXPECT_STREQ(name, "Mute");
    EXPECT_EQ(rig.p->Dispatch(effGetProgramNameIndexed, 9, 0, name), 1);
    EXPECT_STREQ(name, "");
}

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
    EXPECT_EQ(rig.p->Text(effGetProgramName), "Renamed");
    EXPECT_FLOAT_EQ(rig.Level(), 0.6f);
}

TEST(HostProgramsThreads, ProgramFromTheAudioThreadReachesBothSides)
{
    Rig rig;
    OnOtherThread([&] { rig.p->Dispatch(effSetProgram, 0, 2); });
    EXPECT_EQ(rig.p->Dispatch(effGetProgram), 2);
    EXPECT_FLOAT_EQ(rig.Level(), 0.25f);
    rig.p->Dispatch(effIdle);
    EXPECT_EQ(rig.p->Object().GetTopContainer()->GetProgram(), 2);
    EXPECT_FLOAT_EQ(rig.p->GetParameter(0), 0.25f);
}

TEST(HostProgramsThreads, ProgramWithoutAnEngineStillChangesThePatch)
{
    RecordingHost host;
    ScopedProject project(TestRecord());
    auto p = MakePlugin();
    ASSERT_TRUE(p);
    OnOtherThread([&] { p->Dispatch(effSetProgram, 0, 1); });
    p->Dispatch(effIdle);
    EXPECT_EQ(p->Object().GetTopContainer()->GetProgram(), 1);
    p->Start(44100.0f, 64);
    EXPECT_FLOAT_EQ(RunConstant(*p, 1.0f, 1.0f, 64)[0][0], 1.0f);
}

namespace {

std::vector<uint8_t> Chunk(Plugin& p, bool preset)
{
    void* data = nullptr;
    const auto size = p.Dispatch(effGetChunk, preset ? 1 : 0, 0, &data);
    const auto* bytes = static_cast<const uint8_t*>(data);
    return size > 0 && bytes ? std::vector<uint8_t>(bytes, bytes + size) : std::vector<uint8_t>{};
}

intptr_t SetChunk(Plugin& p, std::vector<uint8_t> bytes, bool preset)
{
    return p.Dispatch(effSetChunk, preset ? 1 : 0, static_cast<intptr_t>(bytes.size()), bytes.data());
}

}  // namespace

TEST(HostChunks, BankAndProgramRoundTrip)
{
    Rig rig;
    rig.p->SetParameter(0, 0.8f);
    char renamed[] = "Loud";
    rig.p->Dispatch(effSetProgramName, 0, 0, renamed);
    rig.p->Dispatch(effSetProgram, 0, 2);
    const std::vector<uint8_t> bank = Chunk(*rig.p, false);
    const std::vector<uint8_t> program = Chunk(*rig.p, true);
    ASSERT_FALSE(bank.empty());

    // Another instance takes the bank: same programs, same current program.
    Rig other;
    ASSERT_EQ(SetChunk(*other.p, bank, false), 1);
    EXPECT_EQ(Chunk(*other.p, false), bank);
    EXPECT_FLOAT_EQ(other.Level(), 0.25f);
    EXPECT_EQ(other.p->Dispatch(effGetProgram), 2);
    other.p->Dispatch(effSetProgram, 0, 0);
    EXPECT_EQ(other.p->Text(effGetProgramName), "Loud");
    EXPECT_FLOAT_EQ(other.Level(), 0.8f);
    // A program block goes into the current program only.
    other.p->Dispatch(effSetProgram, 0, 3);
    ASSERT_EQ(SetChunk(*other.p, program, true), 1);
    EXPECT_EQ(other.p->Dispatch(effGetProgram), 3);
    EXPECT_EQ(other.p->Text(effGetProgramName), "Quarter");
    EXPECT_FLOAT_EQ(other.Level(), 0.25f);
    // Loaded values are not host automation.
    EXPECT_TRUE(other.host.CallsOf(audioMasterAutomate).empty());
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
        const char16_t* reason;
    };
    auto at = [](size_t i, uint8_t v) { return [=](std::vector<uint8_t>& b) { b.at(i) = v; }; };
    auto level_of_last = [](float v) {
        return [=](std::vector<uint8_t>& b) { std::memcpy(b.data() + b.size() - 4, &v, 4); };
    };
    const Case cases[] = {
        {"wrong magic", at(0, 'x'), false, u"it is not a state block of this plug-in"},
        {"newer version", at(4, 9), false, u"its version is unknown"},
        {"a bank given as a program", [](std::vector<uint8_t>&) {}, true, u"it holds a bank, not a program"},
        {"program count", at(16, 9), false, u"its program count or current program does not fit this project"},
        {"current program", at(12, 7), false, u"its program count or current program does not fit this project"},
        {"cut short", [](std::vector<uint8_t>& b) { b.resize(b.size() - 3); }, false, u"it is damaged or cut short"},
        {"only the header", [](std::vector<uint8_t>& b) { b.resize(6); }, false, u"it is damaged or cut short"},
        {"level NaN", level_of_last(std::nanf("")), false, u"it is damaged or cut short"},
        {"level above 1", level_of_last(2.0f), false, u"it is damaged or cut short"},
    };
    for (const Case& c : cases) {
        vn::testkit::MessageCapture boxes;
        std::vector<uint8_t> bytes = good;
        c.damage(bytes);
        EXPECT_EQ(SetChunk(*rig.p, bytes, c.preset), 0) << c.name;
        EXPECT_EQ(Chunk(*rig.p, false), before) << c.name;
        EXPECT_EQ(boxes.Last().text, std::u16string(u"The plug-in state was not loaded: ") + c.reason + u".")
            << c.name;
    }
    EXPECT_EQ(rig.p->Dispatch(effSetChunk, 0, 0, nullptr), 0);
    EXPECT_FLOAT_EQ(rig.Level(), 1.0f);
}
