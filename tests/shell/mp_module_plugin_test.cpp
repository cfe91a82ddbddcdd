// A second-generation module in a running plug-in: its stored GUI pin
// follows the host's program changes, the GUI's writes through the pin reach
// the processing part, "sdk" data crosses both ways through the queues and
// the idle turn, and the data reaches every voice copy of a polyphonic
// module.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "document/CContainer.h"
#include "document/CPlugIO4.h"
#include "document/CUG.h"
#include "engine/VnAudioMaster.h"
#include "gui/ui_plugin3.h"
#include "parameters/CPatchManager.h"
#include "parameters/DspMessage.h"
#include "parameters/PatchParameter.h"
#include "shell/CVarnolaDocVST.h"
#include "shell/DocumentProject.h"
#include "testkit/MessageCapture.h"
#include "testkit/ProjectBuilder.h"
#include "tests/registry/MpFixture.h"
#include "tests/shell/PluginRig.h"

using namespace shell_test;
using vn::testkit::PinNamed;
using vn::testkit::ProjectBuilder;

namespace {

// "Patch": audio in -> "Gain" (MP Gain) -> audio out, with patch memory;
// the gain of programs 0 to 2 is 0.5, 1 and 2.
std::vector<uint8_t> GainDocument()
{
    EXPECT_NE(mp_fixture::RegisteredType(u"MP Gain"), nullptr);
    ProjectBuilder b;
    CContainer* patch = b.AddContainer(b.Root(), CString(u"Patch"));
    CUG* io = patch->EnsureIOModule();
    EXPECT_NE(b.AddModule(patch, CString(u"VN Patch Automator"), CString(u"Automator")), nullptr);
    CUG* gain = b.AddModule(patch, CString(u"MP Gain"), CString(u"Gain"));
    EXPECT_TRUE(io && gain);
    b.Connect(patch, io->FindLastSparePlug(), PinNamed(gain, CString(u"In")));
    b.Connect(patch, PinNamed(gain, CString(u"Out")), io->FindLastSparePlug());
    auto* parameter = dynamic_cast<PatchParameter_float*>(gain->GetPatchManager()->FindParameter(gain, 0));
    EXPECT_NE(parameter, nullptr);
    for (int program = 0; program < 3; ++program)
        parameter->SetValue(0.5f * static_cast<float>(1 << program), 0, program);
    DocumentSettings settings;
    settings.projectName = CString(u"MP");
    settings.uniqueId = CString(u"MpGn");
    settings.programCount = 4;
    return b.StoreDocument(settings);
}

CUG* ModuleTitled(Plugin& p, const CString& title)
{
    auto* project = dynamic_cast<DocumentProject*>(p.Object().GetApp().GetDocument());
    CContainer* top = project ? project->GetDocumentObject()->GetTopContainer() : nullptr;
    for (POSITION pos = top ? top->GetFirstModulePosition() : nullptr; pos;)
        if (CUG* m = top->GetNextModule(pos); m && m->GetTitle() == title) return m;
    return nullptr;
}

// Blocks of constant 1.0; the output's last sample is the gain in use.
float Gain(Plugin& p, int blocks = 1)
{
    return RunConstant(p, 1.0f, 1.0f, 64, blocks)[0].back();
}

// Enough blocks for a queued change to arrive, with idle turns between.
void Settle(Plugin& p)
{
    for (int i = 0; i < 12; ++i) {
        Gain(p);
        p.Object().GetApp().OnIdle();
    }
}

TEST(MpModulePlugin, TheStoredGuiPinFollowsProgramsAndItsWritesReachTheProcessingPart)
{
    vn::testkit::MessageCapture boxes;
    RecordingHost host;
    ScopedProject project(GainDocument());
    auto p = MakePlugin();
    ASSERT_TRUE(p);
    p->Start(44100.0f, 64);
    mp_fixture::Log log;
    log.Clear();
    EXPECT_FLOAT_EQ(Gain(*p, 2), 0.5f);

    CUG* gain = ModuleTitled(*p, CString(u"Gain"));
    ASSERT_NE(gain, nullptr);
    std::unique_ptr<ui_plugin3> panel(dynamic_cast<ui_plugin3*>(gain->GetType()->CreateGuiObject()));
    ASSERT_NE(panel, nullptr);
    panel->SetModule(gain);
    panel->CreateGuiPins();
    panel->BindStoredGuiPins();
    const int gui = log.LastMade();
    EXPECT_TRUE(log.Has("gui pin 0 voice 0 size 4 float 0.5", gui));
    EXPECT_TRUE(log.Has("gui notify 0 voice 0", gui));

    // The host's program change: the GUI shows it, the processing part plays it.
    p->Dispatch(effSetProgram, 0, 2);
    Settle(*p);
    EXPECT_TRUE(log.Has("gui pin 0 voice 0 size 4 float 2", gui));
    EXPECT_FLOAT_EQ(Gain(*p), 2.0f);

    // The GUI's write: the parameter of this program takes it and the
    // processing part plays it.
    const float written = 1.25f;
    vnmp::IMpUserInterfaceHost* ui_host = nullptr;
    ASSERT_EQ(panel->GetUserInterfaceHost()->QueryInterface(&vnmp::IID_IMpUserInterfaceHost,
                                                            reinterpret_cast<void**>(&ui_host)),
              0);
    EXPECT_EQ(ui_host->PinTransmit(0, 4, &written, 0), 0);
    auto* parameter = dynamic_cast<PatchParameter_float*>(gain->GetPatchManager()->FindParameter(gain, 0));
    EXPECT_FLOAT_EQ(parameter->GetValue(0, 2), 1.25f);
    EXPECT_FLOAT_EQ(parameter->GetValue(0, 1), 1.0f);
    Settle(*p);
    EXPECT_FLOAT_EQ(Gain(*p), 1.25f);
    // Checked before the pin reads a byte: sizes and voices the library
    // gets wrong change nothing.
    const float other = 9.0f;
    EXPECT_EQ(ui_host->PinTransmit(0, 2, &other, 0), -1);
    EXPECT_EQ(ui_host->PinTransmit(0, 4, &other, 128), -1);
    EXPECT_EQ(ui_host->PinTransmit(0, 4, &other, -1), -1);
    EXPECT_EQ(ui_host->PinTransmit(0, 4, nullptr, 0), -1);
    EXPECT_EQ(ui_host->PinTransmit(7, 4, &other, 0), -1);
    EXPECT_FLOAT_EQ(parameter->GetValue(0, 2), 1.25f);

    // The host's chunk holds it.
    void* chunk = nullptr;
    const auto size = p->Dispatch(effGetChunk, 0, 0, &chunk);
    ASSERT_GT(size, 0);
    const std::vector<uint8_t> saved(static_cast<uint8_t*>(chunk), static_cast<uint8_t*>(chunk) + size);
    EXPECT_EQ(ui_host->PinTransmit(0, 4, &other, 0), 0);
    Settle(*p);
    EXPECT_FLOAT_EQ(Gain(*p), 9.0f);
    p->Dispatch(effSetChunk, 0, static_cast<intptr_t>(saved.size()), const_cast<uint8_t*>(saved.data()));
    Settle(*p);
    EXPECT_FLOAT_EQ(Gain(*p), 1.25f);
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST(MpModulePlugin, SdkDataCrossesToTheProcessingPartAndBackToTheGui)
{
    RecordingHost host;
    ScopedProject project(GainDocument());
    auto p = MakePlugin();
    ASSERT_TRUE(p);
    p->Start(44100.0f, 64);
    mp_fixture::Log log;
    log.Clear();
    Gain(*p);
    CUG* gain = ModuleTitled(*p, CString(u"Gain"));
    ASSERT_NE(gain, nullptr);
    std::unique_ptr<ui_plugin3> panel(dynamic_cast<ui_plugin3*>(gain->GetType()->CreateGuiObject()));
    ASSERT_NE(panel, nullptr);
    panel->SetModule(gain);
    const int gui = log.LastMade();
    vnmp::IMpUserInterfaceHost* ui_host = nullptr;
    panel->GetUserInterfaceHost()->QueryInterface(&vnmp::IID_IMpUserInterfaceHost, reinterpret_cast<void**>(&ui_host));
    ASSERT_NE(ui_host, nullptr);
    EXPECT_EQ(ui_host->SendMessageToAudio(7, 3, "abc"), 0);
    Settle(*p);
    const std::vector<std::string> lines = log.Lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find(" gui 7 size 3 abc") != std::string::npos; }),
              1);
    EXPECT_TRUE(log.Has("gui from audio 8 size 3 abc", gui));
    int32_t handle = 0;
    EXPECT_EQ(ui_host->GetHandle(&handle), 0);
    EXPECT_EQ(handle, gain->GetHandle());
}

// "Patch": MIDI in -> Midi to CV -> "Voice" (MP Voice, per voice) -> audio out.
std::vector<uint8_t> VoiceDocument()
{
    EXPECT_NE(mp_fixture::RegisteredType(u"MP Voice"), nullptr);
    ProjectBuilder b;
    CContainer* patch = b.AddContainer(b.Root(), CString(u"Patch"));
    CUG* io = patch->EnsureIOModule();
    CUG* cv = b.AddModule(patch, CString(u"Midi to CV"), CString(u"CV"));
    CUG* voice = b.AddModule(patch, CString(u"MP Voice"), CString(u"Voice"));
    EXPECT_TRUE(io && cv && voice);
    b.Connect(patch, io->FindLastSparePlug(), PinNamed(voice, CString(u"Out")));
    b.Connect(patch, PinNamed(cv, CString(u"Pitch")), PinNamed(voice, CString(u"Pitch")));
    b.Connect(patch, io->FindLastSparePlug(), PinNamed(cv, CString(u"MIDI In")));
    DocumentSettings settings;
    settings.uniqueId = CString(u"MpVo");
    return b.StoreDocument(settings);
}

TEST(MpModulePlugin, SdkDataReachesEveryVoiceCopy)
{
    RecordingHost host;
    mp_fixture::Log log;
    log.Clear();
    ScopedProject project(VoiceDocument());
    auto p = MakePlugin();
    ASSERT_TRUE(p);
    p->Start(44100.0f, 64);
    Gain(*p);
    int copies = 0;
    for (const std::string& line : log.Lines()) copies += line.find(" made kind 1") != std::string::npos;
    EXPECT_GT(copies, 1);
    CUG* voice = ModuleTitled(*p, CString(u"Voice"));
    ASSERT_NE(voice, nullptr);
    // As its GUI part would send it.
    DspMessage message;
    message.Int32(5).Int32(2).Bytes("hi", 2);
    message.Post(p->Object().GetApp().GetAudioMaster()->GuiToDspQueue(), voice->GetHandle(), "sdk");
    Settle(*p);
    int reached = 0;
    for (const std::string& line : log.Lines()) reached += line.find(" gui 5 size 2 hi") != std::string::npos;
    EXPECT_EQ(reached, copies);
}

// "sdk" data both ways while the host's audio thread runs the plug-in: the
// GUI side sends from its thread and reads the answers in its idle turns.
TEST(MpModuleThreads, SdkDataCrossesBothWaysWhileAudioRuns)
{
    RecordingHost host;
    ScopedProject project(GainDocument());
    auto p = MakePlugin();
    ASSERT_TRUE(p);
    p->Start(44100.0f, 64);
    mp_fixture::Log log;
    log.Clear();
    CUG* gain = ModuleTitled(*p, CString(u"Gain"));
    ASSERT_NE(gain, nullptr);
    std::unique_ptr<ui_plugin3> panel(dynamic_cast<ui_plugin3*>(gain->GetType()->CreateGuiObject()));
    ASSERT_NE(panel, nullptr);
    panel->SetModule(gain);
    const int gui = log.LastMade();
    vnmp::IMpUserInterfaceHost* ui_host = nullptr;
    panel->GetUserInterfaceHost()->QueryInterface(&vnmp::IID_IMpUserInterfaceHost, reinterpret_cast<void**>(&ui_host));
    ASSERT_NE(ui_host, nullptr);

    std::atomic<bool> stop{false};
    std::thread audio([&] {
        while (!stop.load()) Gain(*p);
    });
    constexpr int kMessages = 50;
    const auto answers = [&] { return static_cast<int>(log.Starting("gui from audio ", gui).size()); };
    for (int i = 0; i < kMessages; ++i) {
        std::string text = std::to_string(i);
        text.insert(text.begin(), 'm');
        ui_host->SendMessageToAudio(i, static_cast<int32_t>(text.size()), text.data());
        p->Object().GetApp().OnIdle();
    }
    for (int turn = 0; turn < 2000 && answers() < kMessages; ++turn) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        p->Object().GetApp().OnIdle();
    }
    stop = true;
    audio.join();
    EXPECT_EQ(answers(), kMessages);
    EXPECT_TRUE(log.Has("gui from audio 1 size 2 m0", gui));
    EXPECT_TRUE(log.Has("gui from audio 50 size 3 m49", gui));
}

}  // namespace
