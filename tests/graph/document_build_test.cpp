/*
 * Builds documents with ProjectBuilder, hands them to an EngineHarness and compares what comes out
 * with what went in. Each test finishes its document before BuildFromDocument, and calls Start
 * before it processes blocks or asks modules for messages. Document handles tie the two sides
 * together: engine modules are found by them, and refresh messages carry them. The module registry
 * is shared by the whole process, so a type registered here stays for later tests.
 */
#include <gtest/gtest.h>

#include <memory>

#include "document/CContainer.h"
#include "document/CUG.h"
#include "engine/FourCharCode.h"
#include "engine/ug_vst_in.h"
#include "engine/ug_vst_out.h"
#include "registry/IPlug.h"
#include "testkit/EngineHarness.h"
#include "testkit/ProjectBuilder.h"

namespace {

using vn::testkit::PinNamed;
using vn::testkit::ProjectBuilder;

// One note-on goes in at frame 9 on the second MIDI channel (0x91) and must leave in the same
// block at the same frame, with its bytes unchanged.
TEST(DocumentBuild, MidiThroughPlugInIoModulesBuiltFromDocument)
{
    ProjectBuilder b;
    CUG* in = b.AddModule(b.Root(), CString(u"VST Input"), CString(u"In"));
    CUG* out = b.AddModule(b.Root(), CString(u"VST Output"), CString(u"Out"));
    ASSERT_NE(in, nullptr);
    ASSERT_NE(out, nullptr);
    ASSERT_NE(b.Connect(b.Root(), PinNamed(in, CString(u"MIDI Out")), PinNamed(out, CString(u"MIDI In"))), nullptr);

    EngineHarness h(44100.0f, 64);
    h.BuildFromDocument(b.Root());
    ASSERT_NE(h.VstIn(), nullptr);
    ASSERT_NE(h.VstOut(), nullptr);
    EXPECT_EQ(h.VstIn()->document_object, in);
    EXPECT_EQ(h.VstIn()->handle, in->GetHandle());
    EXPECT_EQ(h.Master().FindMsgTarget(out->GetHandle()), h.VstOut());
    h.Start();
    AudioChannels none;
    std::vector<HostMidiMessage> got;
    h.ProcessBlock(none, none, 64, {{9, {0x91, 64, 90}}}, &got);
    EXPECT_EQ(got, (std::vector<HostMidiMessage>{{9, {0x91, 64, 90}}}));

    // A message from a module names its document module.
    h.VstOut()->ShowMessage(u"x");
    const auto messages = h.TakeGuiMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].handle, ENGINE_HANDLE);
    const std::u16string expected = u"Out : x";
    // The text starts after 4 bytes and takes two bytes per UTF-16 unit: "Out : x" has 7 units, so
    // at least 4 + 14 = 18 bytes are needed before reading.
    ASSERT_GE(messages[0].payload.size(), 4 + expected.size() * 2);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(messages[0].payload.data() + 4), expected.size()),
              expected);
}

// Two requests in a row give one message. Taking that message does not re-arm the module; clearing
// the pending mark on the document module does.
TEST(DocumentBuild, RefreshRequestIsSentOnceUntilHandled)
{
    ProjectBuilder b;
    CUG* out = b.AddModule(b.Root(), CString(u"VST Output"), CString(u"Out"));
    EngineHarness h(44100.0f, 64);
    h.BuildFromDocument(b.Root());
    h.Start();
    // Drops whatever start-up queued, so the counts below cover the refresh requests alone.
    h.TakeGuiMessages();
    h.VstOut()->RequestGuiRefresh();
    h.VstOut()->RequestGuiRefresh();
    auto messages = h.TakeGuiMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].handle, out->GetHandle());
    EXPECT_EQ(messages[0].id, MakeFourCC("refr"));
    EXPECT_TRUE(messages[0].payload.empty());
    out->ClearRefreshPending();  // what the document does when "refr" arrives
    h.VstOut()->RequestGuiRefresh();
    EXPECT_EQ(h.TakeGuiMessages().size(), 1u);
}

}  // namespace

#include "registry/ModuleRegistry.h"
#include "registry/Module_Info.h"
#include "testkit/TestModules.h"

namespace {

// A plain function, because the registry entry takes a function pointer to make instances. Each
// call returns a new module with gain 0.5.
ug_base* CreateTestGain()
{
    return new ug_test_gain(0.5f);
}

TEST(DocumentBuild, AudioChainFromDocumentIsExact)
{
    ModuleRegistry& registry = ModuleRegistry::Instance();
    // The registry outlives the test, so a repeated run in the same process finds the type already
    // there and must not register it twice.
    if (!registry.IsRegistered("Test Gain"))
        registry.RegisterModule(
            std::make_unique<Module_Info>(CString(u"Test Gain"), 0, 0, nullptr, &CreateTestGain, 0x100));
    ProjectBuilder b;
    CUG* in = b.AddModule(b.Root(), CString(u"VST Input"));
    CUG* gain = b.AddModule(b.Root(), CString(u"Test Gain"));
    CUG* out = b.AddModule(b.Root(), CString(u"VST Output"));
    ASSERT_NE(gain, nullptr);
    ASSERT_NE(b.Connect(b.Root(), PinNamed(in, CString(u"Audio")), PinNamed(gain, CString(u"Signal in"))), nullptr);
    ASSERT_NE(b.Connect(b.Root(), PinNamed(gain, CString(u"Signal Out")), PinNamed(out, CString(u"Audio"))), nullptr);

    EngineHarness h(44100.0f, 100);
    h.BuildFromDocument(b.Root());
    ASSERT_NE(h.VstIn(), nullptr);
    ASSERT_EQ(h.VstIn()->AudioPinCount(), 1);
    ASSERT_EQ(h.VstOut()->AudioPinCount(), 1);
    h.Start();
    AudioChannels input(1, std::vector<float>(300));
    // A ramp gives every frame its own value, so a lost, repeated or shifted sample shows up.
    for (size_t i = 0; i < 300; ++i) input[0][i] = static_cast<float>(i) * 0.001f;
    // The uneven calls add up to 300 frames, and the last one, 163, is longer than the harness's
    // block size of 100.
    const AudioChannels o = h.Run(input, 1, {100, 37, 163});
    // Exact comparison works because halving a float of this size changes only its exponent and
    // rounds nothing.
    for (size_t i = 0; i < 300; ++i) ASSERT_EQ(o[0][i], input[0][i] * 0.5f) << i;
}

}  // namespace
