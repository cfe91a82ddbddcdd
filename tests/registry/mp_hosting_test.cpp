// Second-generation modules in the headless engine: audio, MIDI and pin
// values at their sample times, stream states and sleep, shared tables, a
// file the engine opens for the module, "sdk" data both ways, voice copies,
// bad host-call arguments, and the libraries that break what a host relies
// on.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "document/CContainer.h"
#include "document/CUG.h"
#include "engine/UPlug.h"
#include "engine/VnAudioMaster.h"
#include "engine/ug_container.h"
#include "engine/ug_vst_in.h"
#include "engine/ug_vst_out.h"
#include "graph/ContainerGraph.h"
#include "graph/ModuleBuild.h"
#include "gui/ui_plugin3.h"
#include "parameters/DspMessage.h"
#include "platform/mfc/CMemFile.h"
#include "registry/ModuleLibraryReport.h"
#include "registry/ProtectedFile.h"
#include "registry/ug_plugin3.h"
#include "testkit/EngineHarness.h"
#include "testkit/MessageCapture.h"
#include "testkit/ProjectBuilder.h"
#include "tests/registry/MpFixture.h"

namespace {

using mp_fixture::Log;
using vn::testkit::MessageCapture;

// Pin ids of "MP Gain" (mp_fixture.xml).
enum GainPin { G_IN, G_GAIN, G_OUT, G_MIDI_IN, G_MIDI_OUT, G_LEVEL };

// Returns null both when the type makes no object and when the object made is not a ug_plugin3. In
// the second case the harness has already adopted it, so the caller has nothing to clean up. Pins
// are built from the type after the adoption and before any Connect(), which addresses them by
// number.
ug_plugin3* AddModule(EngineHarness& h, Module_Info3* type)
{
    ug_base* module = type->CreateDspObject();
    if (!module) return nullptr;
    h.Adopt(module);
    BuildModuleFromType(*module, type);
    return dynamic_cast<ug_plugin3*>(module);
}

// VST In -> MP Gain -> VST Out, audio and MIDI.
struct GainRig {
    // When the type gives no module the constructor stops early: gain stays null and nothing is
    // connected. Start() goes through gain without a check, so a test that may meet a failed load
    // must look at rig.gain first.
    explicit GainRig(Module_Info3* type, int engine_block = 64) : h(44100.0f, engine_block)
    {
        in = h.AddVstIn(1);
        out = h.AddVstOut(1);
        gain = AddModule(h, type);
        if (!gain) return;
        // Audio and MIDI both pass through the module, so an event that leaves VST Out has gone
        // through the module's own MIDI pins. G_LEVEL stays unconnected.
        h.Connect(in, ug_vst_in::PN_FIRST_AUDIO, gain, G_IN);
        h.Connect(in, ug_vst_in::PN_MIDI_OUT, gain, G_MIDI_IN);
        h.Connect(gain, G_OUT, out, ug_vst_out::PN_FIRST_AUDIO);
        h.Connect(gain, G_MIDI_OUT, out, ug_vst_out::PN_MIDI_IN);
    }
    // A stored pin takes its value from patch memory, which the harness has
    // not: the value arrives as patch memory sends it, a pin event.
    void Start(float gain_value = 0.5f)
    {
        // The engine starts first because the event is stamped with the module's clock. Stamped
        // with the current clock, the value holds from the first sample played; the first test
        // finds it in the log as "gain 0.5 at 0". The 4 is the size of a float in bytes.
        h.Start();
        gain->QueuePinEvent(gain->sample_clock, G_GAIN, DT_FLOAT, &gain_value, 4);
    }
    // Declared ahead of the pointers, so it is constructed first; the constructor body uses it to
    // make what they point to. The rig itself deletes none of the three.
    EngineHarness h;
    ug_vst_in* in = nullptr;
    ug_vst_out* out = nullptr;
    ug_plugin3* gain = nullptr;
};

// Sample i is 0.001 * (i + 1), so Ramp(64)[10] is 0.011. It starts above zero and no two samples
// are equal, so silence, a shift by one sample or a swapped block shows up as a wrong value.
std::vector<float> Ramp(int n)
{
    std::vector<float> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = 0.001f * static_cast<float>(i + 1);
    return v;
}

TEST(MpHosting, AudioMidiAndPinValuesKeepTheirSampleTimes)
{
    MessageCapture boxes;
    Module_Info3* type = mp_fixture::RegisteredType(u"MP Gain");
    ASSERT_NE(type, nullptr);
    Log log;
    ASSERT_TRUE(log.Ready());
    // Cleared before the rig is built, so that the lines looked up below come from this test's
    // instance and not from an earlier one.
    log.Clear();
    GainRig rig(type);
    ASSERT_NE(rig.gain, nullptr);
    // Has to be set before Start(): the module resolves its file name while it opens, and the
    // expected '/data/notes.TXT' is built from this folder.
    rig.h.Host().data_folder = u"/data/";
    rig.Start();
    const int instance = log.LastMade();
    EXPECT_TRUE(log.Has("open block 64 rate 44100 version 119120 polyphonic 0 id 'Var' vendor ''", instance));
    EXPECT_TRUE(log.Has("resolved '/data/notes.TXT'", instance));
    EXPECT_TRUE(log.Has("no factor file", instance));

    // Host blocks of 256 over engine blocks of 64: times on both sides of
    // a boundary keep their sample.
    constexpr int kFrames = 256;
    const std::vector<float> input = Ramp(kFrames);
    AudioChannels outputs(1, std::vector<float>(kFrames));
    std::vector<HostMidiMessage> midi_out;
    // 0 and 255 are the ends of the host block, 63 and 64 the last sample of one engine block and
    // the first of the next, and 100 lies inside the second engine block.
    const std::vector<int> deltas = {0, 63, 64, 100, 255};
    std::vector<HostMidiMessage> midi_in;
    // The note number depends on the delta: 63 gives 40 + 3 = 43 and 255 gives 40 + 15 = 55.
    // Events at 0 and 100 share note 40, so those two are told apart by their time.
    for (int d : deltas) midi_in.push_back({d, {0x90, static_cast<uint8_t>(40 + d % 20), 100}});
    rig.h.ProcessBlock({input}, outputs, kFrames, midi_in, &midi_out);
    for (int i = 0; i < kFrames; ++i)
        ASSERT_FLOAT_EQ(outputs[0][static_cast<size_t>(i)], input[static_cast<size_t>(i)] * 0.5f) << i;
    EXPECT_TRUE(log.Has("gain 0.5 at 0", instance));
    // The module adds 12 to the note number and keeps status and velocity: note 43 at sample 63
    // comes back as 55 at 63. The message it sends while opening keeps its own delta of 3.
    std::vector<HostMidiMessage> expected = {{3, {0xC0, 0x05}}};  // sent from open
    for (int d : deltas) expected.push_back({d, {0x90, static_cast<uint8_t>(52 + d % 20), 100}});
    // The message from open was put in first but belongs between deltas 0 and 63. No two deltas
    // are equal here, so an unstable sort still gives one definite order: 0, 3, 63, 64, 100, 255.
    std::sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) { return a.delta < b.delta; });
    EXPECT_EQ(midi_out, expected);

    // A value event in the next block changes the gain from its sample on.
    const float two = 2.0f;
    // After the first call the clock stands at the start of the next host block, so +70 is sample
    // 70 of the coming output. The module sees it as sample 6 of its second engine block, 70 - 64,
    // which is the number it logs.
    rig.gain->QueuePinEvent(rig.gain->sample_clock + 70, G_GAIN, DT_FLOAT, &two, 4);
    rig.h.ProcessBlock({input}, outputs, kFrames);
    // The pair of samples around the change pins it down exactly: 69 still has the old gain, 70
    // already the new one.
    EXPECT_FLOAT_EQ(outputs[0][69], input[69] * 0.5f);
    EXPECT_FLOAT_EQ(outputs[0][70], input[70] * 2.0f);
    EXPECT_TRUE(log.Has("gain 2 at 6", instance));  // inside the engine block from 64
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST(MpHosting, TheOutputFollowsTheInputsStreamStateAndTheModuleSleeps)
{
    Module_Info3* type = mp_fixture::RegisteredType(u"MP Gain");
    ASSERT_NE(type, nullptr);
    Log log;
    log.Clear();
    GainRig rig(type);
    rig.Start();
    const int instance = log.LastMade();
    AudioChannels outputs(1, std::vector<float>(64));
    // One host block here is one engine block of 64, so the offsets given to TransmitState() below
    // are the same numbers the module logs.
    rig.h.ProcessBlock({Ramp(64)}, outputs, 64);
    UPlug* source = rig.in->GetPlug(ug_vst_in::PN_FIRST_AUDIO);
    UPlug* sink = rig.out->GetPlug(ug_vst_out::PN_FIRST_AUDIO);

    // The state is sent from VST In's audio plug, as a source that stops changing would send it.
    // It is stamped 10 samples into the block that has not run yet.
    source->TransmitState(rig.gain->sample_clock + 10, ST_STATIC);
    rig.h.ProcessBlock({Ramp(64)}, outputs, 64);
    EXPECT_TRUE(log.Has("pin 0 static at 10", instance));
    // Going to sleep takes no further block: the one in which the input turned static also ends
    // with the module idle and the sink's plug at ST_STOP.
    EXPECT_TRUE(log.Has("sleeps", instance));
    EXPECT_TRUE(rig.gain->IsIdle());
    EXPECT_EQ(sink->stream_state, ST_STOP);

    // An event wakes it.
    source->TransmitState(rig.gain->sample_clock + 5, ST_RUN);
    // Checked before the next block is processed: sending the event is enough to end the idle
    // state. A module that stayed idle until then would not be run and could not handle the event.
    EXPECT_FALSE(rig.gain->IsIdle());
    rig.h.ProcessBlock({Ramp(64)}, outputs, 64);
    EXPECT_TRUE(log.Has("pin 0 streams at 5", instance));
    EXPECT_EQ(sink->stream_state, ST_RUN);
}

// Each instance asks for "MP Table" at the engine's rate ("MP Echo" at
// half of it) while it opens.
TEST(MpHosting, SharedTablesAreFilledOnceAndAnotherRateGetsItsOwnFilling)
{
    Module_Info3* gain = mp_fixture::RegisteredType(u"MP Gain");
    Module_Info3* echo = mp_fixture::RegisteredType(u"MP Echo");
    ASSERT_TRUE(gain && echo);
    Log log;
    log.Clear();
    EngineHarness h;
    ug_plugin3* first = AddModule(h, gain);
    ug_plugin3* second = AddModule(h, gain);
    ug_plugin3* other = AddModule(h, echo);
    // Three instances in one engine, so that they open together in h.Start() and can meet in the
    // shared memory.
    ASSERT_TRUE(first && second && other);
    h.Start();
    // "table ADDRESS fill F" per instance, by kind.
    std::vector<std::string> gain_tables, echo_tables;
    int gain_fills = 0, echo_fills = 0;
    // A line starts with the instance number, so std::stoi reads it and stops at the space. In "3
    // table 0x10 fill 1" the search gives at = 1; the seven characters of " table " put the
    // address at 8, the next space is at 12, and the length is 12 - 1 - 7 = 4.
    for (const std::string& line : log.Lines()) {
        const auto at = line.find(" table ");
        if (at == std::string::npos) continue;
        const int who = std::stoi(line);
        const std::string address = line.substr(at + 7, line.find(' ', at + 7) - at - 7);
        const bool filled = line.find("fill 1") != std::string::npos;
        // The table line does not say which module wrote it. The instance's own "made kind 0" line
        // does, and whatever lacks it counts as "MP Echo".
        if (log.Has("made kind 0", who)) {
            gain_tables.push_back(address);
            gain_fills += filled;
        } else {
            echo_tables.push_back(address);
            echo_fills += filled;
        }
    }
    // The sizes are asserted, not just expected, because the comparisons below index into the
    // vectors.
    ASSERT_EQ(gain_tables.size(), 2u);
    ASSERT_EQ(echo_tables.size(), 1u);
    // The two "MP Gain" share one table and only one fills it; "MP Echo"
    // fills a table of its own: the one the others hold is not resized
    // under them.
    EXPECT_EQ(gain_tables[0], gain_tables[1]);
    EXPECT_EQ(gain_fills, 1);
    EXPECT_EQ(echo_fills, 1);
    EXPECT_NE(echo_tables[0], gain_tables[0]);
}

TEST(MpHosting, AFileTheProjectCarriesIsReadThroughAProtectedFile)
{
    Module_Info3* type = mp_fixture::RegisteredType(u"MP Gain");
    ASSERT_NE(type, nullptr);
    Log log;
    log.Clear();
    GainRig rig(type);
    // The file must be there before Start(), since the module opens it while it opens itself and
    // the host refuses such a request later. The three characters are the text of the factor.
    rig.h.Host().embedded_files[u"mp_factor.txt"] = {'2', '.', '5'};
    rig.Start();
    // The whole file reads; one byte more answers -1.
    EXPECT_TRUE(log.Has("factor file size 3 read 0 beyond -1 factor 2.5", log.LastMade()));
    AudioChannels outputs(1, std::vector<float>(64));
    const std::vector<float> input = Ramp(64);
    rig.h.ProcessBlock({input}, outputs, 64);
    // The factor multiplies the gain: sample 10 is 0.011 * 0.5 * 2.5 = 0.01375.
    EXPECT_FLOAT_EQ(outputs[0][10], input[10] * 0.5f * 2.5f);
}

TEST(MpHosting, ProtectedFileReadsReportShortReads)
{
    std::vector<uint8_t> bytes = {'a', 'b', 'c', 'd', 'e', 'f'};
    auto* file = new ProtectedFile(std::make_unique<CMemFile>(bytes.data(), 6u));
    int32_t size = -1;
    EXPECT_EQ(file->GetSize(&size), 0);
    EXPECT_EQ(size, 6);
    char buffer[8] = {};
    // Four of the six bytes are read, which leaves two for the next call. An answer of 0 means
    // that the full count was delivered.
    EXPECT_EQ(file->Read(buffer, 4), 0);
    EXPECT_EQ(std::string(buffer, 4), "abcd");
    // A short read answers -1 but still delivers what there was, so the caller cannot take -1 to
    // mean that the buffer is untouched.
    EXPECT_EQ(file->Read(buffer, 4), -1);  // two bytes were left
    EXPECT_EQ(std::string(buffer, 2), "ef");
    // A count of zero succeeds even at the end of the file, while a negative count or a null
    // buffer fails.
    EXPECT_EQ(file->Read(buffer, 0), 0);
    EXPECT_EQ(file->Read(buffer, -1), -1);
    EXPECT_EQ(file->Read(nullptr, 1), -1);
    EXPECT_EQ(file->GetSize(nullptr), -1);
    EXPECT_EQ(file->Close(), 0);
}

TEST(MpHosting, HostCallsWithBadArgumentsAnswerFailureAndChangeNothing)
{
    MessageCapture boxes;
    Module_Info3* type = mp_fixture::RegisteredType(u"MP Gain");
    ASSERT_NE(type, nullptr);
    GainRig rig(type);
    rig.Start();
    vnmp::IMpHost* host = rig.gain->GetHostInterface();
    const float value = 1.0f;
    // These outs start with values other than null and zero, so the checks after the loop can tell
    // an out that was cleared from one that was left alone. The file pointer is a dummy and is not
    // called through.
    char16_t text[16] = {u'x'};
    void* data = &text;
    int32_t fill = 7;
    vnmp::IProtectedFile* file = reinterpret_cast<vnmp::IProtectedFile*>(&fill);
    std::vector<uint8_t> big(1 << 16);
    // The calls run in this order after Start(), when opening is over, which is what makes the
    // table, file name and file requests come too late. "null outs" folds three answers into one:
    // three times -1 plus 2 is -1 again, the value of MP_FAIL.
    const std::vector<std::pair<const char*, std::function<int32_t()>>> calls = {
        {"unknown pin", [&] { return host->SetPin(0, 999, 4, &value); }},
        {"an input", [&] { return host->SetPin(0, G_GAIN, 4, &value); }},
        {"an audio output", [&] { return host->SetPin(0, G_OUT, 4, &value); }},
        {"negative size", [&] { return host->SetPin(0, G_LEVEL, -4, &value); }},
        {"no bytes", [&] { return host->SetPin(0, G_LEVEL, 4, nullptr); }},
        {"too many bytes", [&] { return host->SetPin(0, G_LEVEL, static_cast<int32_t>(big.size()), big.data()); }},
        {"streaming of an unknown pin", [&] { return host->SetPinStreaming(0, -3, 1); }},
        {"streaming of an input", [&] { return host->SetPinStreaming(0, G_IN, 1); }},
        {"no message bytes", [&] { return host->SendMessageToGui(1, 10, nullptr); }},
        {"negative message", [&] { return host->SendMessageToGui(1, -1, &value); }},
        {"null outs",
         [&] { return host->GetBlockSize(nullptr) + host->GetSampleRate(nullptr) + host->GetHandle(nullptr) + 2; }},
        {"no room for the id", [&] { return host->GetHostId(0, text); }},
        {"no buffer for the vendor", [&] { return host->GetHostVendorString(8, nullptr); }},
        {"a table after open", [&] { return host->AllocateSharedMemory(u"late", &data, 44100, 8, &fill); }},
        {"a table without a name", [&] { return host->AllocateSharedMemory(nullptr, &data, 44100, 8, &fill); }},
        {"a file name after open", [&] { return host->ResolveFilename(u"a.txt", 16, text); }},
        {"a file after open", [&] { return host->OpenProtectedFile(u"mp_factor.txt", &file); }},
        {"a file without an out", [&] { return host->OpenProtectedFile(u"mp_factor.txt", nullptr); }},
    };
    for (const auto& [what, call] : calls) EXPECT_EQ(call(), vnmp::MP_FAIL) << what;
    // A failed request does not leave old contents behind: the pointers are null, the fill flag is
    // 0 and the text is empty, so a module that ignores the answer does not go on with a stale
    // pointer.
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(fill, 0);
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(text[0], u'\0');

    // Starts as a non-null pointer, so that the null after the unsupported interface is the host's
    // doing.
    void* found = &fill;
    EXPECT_EQ(host->QueryInterface(&vnmp::IID_MP_FACTORY, &found), vnmp::MP_NOSUPPORT);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(host->QueryInterface(&vnmp::IID_IMpHost, &found), vnmp::MP_OK);
    EXPECT_EQ(found, host);
    // Both answer 0 and the host goes on being used afterwards, so a module's balanced pair of
    // calls does not end the host's life.
    EXPECT_EQ(host->AddRef(), 0);
    EXPECT_EQ(host->Release(), 0);
    // Four characters are exactly enough for "Var" and its terminator.
    EXPECT_EQ(host->GetHostId(4, text), 0);
    EXPECT_EQ(std::u16string(text), u"Var");
    int32_t polyphonic = -1;
    EXPECT_EQ(host->IsPolyphonic(&polyphonic), 0);
    EXPECT_EQ(polyphonic, 0);
    EXPECT_EQ(rig.gain->CheckPin(G_LEVEL, DR_OUT, DT_FLOAT), 0);
    EXPECT_EQ(boxes.Count(), 0u);
    // G_LEVEL is an output, so asking for it as an input is a mismatch. The message counts pins
    // from 0 as the enum does, which makes it pin 5; the matching call before it brought no box.
    EXPECT_EQ(rig.gain->CheckPin(G_LEVEL, DR_IN, DT_FLOAT), -1);
    EXPECT_EQ(boxes.Last().text, u"SDK3 Module 'MP Gain'. pin 5 : XML file don't match InitPin()");
    AudioChannels outputs(1, std::vector<float>(64));
    rig.h.ProcessBlock({Ramp(64)}, outputs, 64);  // still plays
    // Sample 1 is 0.002 * 0.5 = 0.001: the refused SetPin() calls on G_GAIN did not reach the
    // gain.
    EXPECT_FLOAT_EQ(outputs[0][1], Ramp(64)[1] * 0.5f);
}

TEST(MpHosting, LibrariesThatBreakWhatTheHostReliesOnMakeNoInstanceAndAreToldOnce)
{
    // Problems already told stay remembered between tests. Without this the count of one box per
    // library would depend on which tests ran before.
    ForgetReportedModuleLibraryProblems();
    // Keeps the library loaded, with what its instances noted.
    Log no_dsp("vn_mp_no_dsp.vnm");
    ASSERT_TRUE(no_dsp.Ready());
    no_dsp.Clear();
    struct Case {
        const char* library;
        const char* what;
    };
    const Case cases[] = {
        {"vn_mp_no_export.vnm", "does not export MP_GetFactory"},
        {"vn_mp_no_factory.vnm", "gives no factory (IID_MP_FACTORY)"},
        {"vn_mp_null_answers.vnm", "gives no factory (IID_MP_FACTORY)"},
        {"vn_mp_no_dsp.vnm", "makes an instance without a processing interface (IID_MP_DSP_PLUGIN)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.library);
        // A capture per library, so the count starts at zero for each case and one library's
        // message cannot stand in for another's.
        MessageCapture boxes;
        std::unique_ptr<Module_Info3> type = mp_fixture::ReadType(c.library, u"MP Gain");
        ASSERT_NE(type, nullptr);
        // Both requests fail, but the second one is silent, so the count below is 1 and not 2.
        EXPECT_EQ(type->CreateDspObject(), nullptr);
        EXPECT_EQ(type->CreateDspObject(), nullptr);
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(CString(boxes.Last().text).ToUtf8(), "The module library \"" +
                                                           mp_fixture::LibraryPath(c.library).string() + "\" " +
                                                           c.what + "; its module \"MP Gain\" is not loaded.");
    }
    // The instances the host could not use are released.
    const std::vector<std::string> lines = no_dsp.Lines();
    // Two requests, each noted as an instance made and an instance released. The text up to the
    // first space is the instance number, which is cut off before comparing.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1].substr(lines[1].find(' ') + 1), "released");
    EXPECT_EQ(lines[3].substr(lines[3].find(' ') + 1), "released");
}

TEST(MpHosting, ARefusedInstanceOrAMissingLibraryIsToldAtEveryRequest)
{
    MessageCapture boxes;
    // The library itself is sound here; only the module id is unknown to it. The description has
    // both an audio and a GUI part, so both kinds of object can be asked for.
    auto unknown = ReadModuleDescriptions(CString::FromUtf8(mp_fixture::LibraryPath("vn_mp_fixture.vnm").string()),
                                          "<Module id=\"MP Unknown\"><Audio><Pin id=\"0\"/></Audio>"
                                          "<GUI><Pin id=\"0\"/></GUI></Module>")
                       .types;
    ASSERT_EQ(unknown.size(), 1u);
    EXPECT_EQ(unknown[0]->CreateDspObject(), nullptr);
    EXPECT_EQ(unknown[0]->CreateDspObject(), nullptr);
    // Unlike a problem of the library as a whole, a refused instance is told again at each of the
    // two requests.
    ASSERT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(
        boxes.Last().text,
        u"Fail to instansiate module audio class (MP Unknown). check RegisterPlugin() matches XML file module id");
    EXPECT_EQ(boxes.Last().Icon(), vn::win::MessageIcon::Error);
    StartUpGlobals();
    EXPECT_EQ(unknown[0]->CreateGuiObject(), nullptr);
    EXPECT_EQ(boxes.Last().text,
              u"Fail to instansiate module GUI class. check RegisterPlugin() matches XML file module id");

    // Starts the count afresh, so the 2 below belongs to the library that is not found.
    boxes.Clear();
    // The path is given without an extension, and the message below names it with ".vnm" added.
    auto missing = ReadModuleDescriptions(CString(u"/nowhere/missing"), "<Module id=\"M\"><Audio/></Module>").types;
    EXPECT_EQ(missing[0]->CreateDspObject(), nullptr);
    EXPECT_EQ(missing[0]->CreateDspObject(), nullptr);
    ASSERT_EQ(boxes.Count(), 2u);
    const std::string text = CString(boxes.Last().text).ToUtf8();
    // rfind with position 0 can match at the start only, so this tests how the message begins. The
    // rest of the text is not compared.
    EXPECT_EQ(text.rfind("Can't load VN Plugin:", 0), 0u) << text;
    EXPECT_NE(text.find(". File: /nowhere/missing.vnm."), std::string::npos) << text;

    // Without a processing part there is no processing object, silently.
    boxes.Clear();
    // The path leads nowhere, as above, yet there is no message: a description with neither part
    // gives null for both kinds of object without a load error.
    auto gui_only = ReadModuleDescriptions(CString(u"/nowhere/missing"), "<Module id=\"G\"/>").types;
    EXPECT_EQ(gui_only[0]->CreateDspObject(), nullptr);
    EXPECT_EQ(gui_only[0]->CreateGuiObject(), nullptr);
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST(MpHosting, AModuleThatThrowsIsStoppedAndTheRestPlays)
{
    // Lets the message asserted below appear even if an earlier test has already had this library
    // reported.
    ForgetReportedModuleLibraryProblems();
    MessageCapture boxes;
    // Declared before the engine and therefore destroyed after it: the module type outlives the
    // engine that runs its instance.
    std::unique_ptr<Module_Info3> type = mp_fixture::ReadType("vn_mp_throwing.vnm", u"MP Gain");
    EngineHarness h;
    ug_vst_in* in = h.AddVstIn(1);
    ug_vst_out* out = h.AddVstOut(1);
    ug_plugin3* module = AddModule(h, type.get());
    ASSERT_NE(module, nullptr);
    // The module hangs beside the signal path: VST In feeds it and, separately, VST Out. Its own
    // output goes nowhere, so what arrives at VST Out shows whether the rest of the engine still
    // runs.
    h.Connect(in, ug_vst_in::PN_FIRST_AUDIO, module, G_IN);
    h.Connect(in, ug_vst_in::PN_FIRST_AUDIO, out, ug_vst_out::PN_FIRST_AUDIO);
    // Making the instance works; it is the open method that throws. The host turns the exception
    // into one message, so it does not come out of Start().
    h.Start();
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text,
              u"MP Gain: the module library stopped with an error in its open method; the module is no longer run.");
    AudioChannels outputs(1, std::vector<float>(64));
    const std::vector<float> input = Ramp(64);
    h.ProcessBlock({input}, outputs, 64);
    // Compared exactly, not within a tolerance, since the direct connection applies no gain.
    EXPECT_EQ(outputs[0], input);
}

TEST(MpHosting, GuidsCompareFieldByField)
{
    EXPECT_EQ(vnmp::CompareGuid(vnmp::IID_IMpHost, vnmp::IID_IMpHost), 0);
    vnmp::MpGuid other = vnmp::IID_IMpHost;
    // Eleven fields: data1, data2, data3 and the eight bytes of data4, so field 3 is data4[0] and
    // field 10 is data4[7]. The copy is reset in each round, which leaves exactly one flipped bit
    // to be found.
    for (int field = 0; field < 11; ++field) {
        other = vnmp::IID_IMpHost;
        if (field == 0) other.data1 ^= 1;
        if (field == 1) other.data2 ^= 1;
        if (field == 2) other.data3 ^= 1;
        if (field >= 3) other.data4[field - 3] ^= 1;
        EXPECT_NE(vnmp::CompareGuid(other, vnmp::IID_IMpHost), 0) << field;
        EXPECT_FALSE(vnmp::GuidsEqual(other, vnmp::IID_IMpHost));
    }
    // Upper-case digits in braces, with leading zeros kept; the second id is mostly zeros and
    // would come out too short without the padding.
    EXPECT_EQ(GuidToString(vnmp::IID_IMpHost), u"{4F1B532F-3C46-4927-A498-614867425BE7}");
    EXPECT_EQ(GuidToString(vnmp::IID_IMpUnknown), u"{00000000-0000-C000-0000-000000000046}");
}

}  // namespace
