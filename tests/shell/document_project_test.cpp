// The plug-in playing a project stored as a full document: its own input
// and output modules wired to the top container, the graph built from the
// document, the document's settings on the record.
#include <gtest/gtest.h>

#include "document/CContainer.h"
#include "document/CPlugIO4.h"
#include "document/CUG.h"
#include "document/DocumentRecord.h"
#include "document/IPlug.h"
#include "shell/DocumentProject.h"
#include "shell/EmbeddedProject.h"
#include "testkit/MessageCapture.h"
#include "testkit/ProjectBuilder.h"
#include "tests/shell/PluginRig.h"

using namespace shell_test;
using vn::testkit::PinNamed;
using vn::testkit::ProjectBuilder;

namespace {

// Root "Main" holding the top container "Patch": audio in -> Level Adj
// (its second input at the default 8 V) -> audio out.
std::vector<uint8_t> LevelDocument()
{
    ProjectBuilder b;
    CContainer* patch = b.AddContainer(b.Root(), CString(u"Patch"));
    CUG* io = patch->EnsureIOModule();
    CUG* level = b.AddModule(patch, CString(u"Level Adj"), CString(u"Level"));
    EXPECT_TRUE(io && level);
    b.Connect(patch, io->FindLastSparePlug(), PinNamed(level, CString(u"Input 1")));
    b.Connect(patch, PinNamed(level, CString(u"Output")), io->FindLastSparePlug());
    EXPECT_EQ(patch->CountAudioPlugs(DR_IN), 1);
    EXPECT_EQ(patch->CountAudioPlugs(DR_OUT), 1);
    DocumentSettings settings;
    settings.projectName = CString(u"Doc Level");
    settings.uniqueId = CString(u"DcLv");
    settings.productText = CString(u"doc product");
    settings.programCount = 8;
    return b.StoreDocument(settings);
}

}  // namespace

TEST(DocumentProjects, PlugInPlaysADocumentProject)
{
    RecordingHost host;
    const std::vector<uint8_t> bytes = LevelDocument();
    ScopedProject project([bytes](std::u16string& error) -> std::unique_ptr<PluginProject> {
        return OpenProjectBytes(bytes, nullptr, error);
    });
    auto p = MakePlugin();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->e->numInputs, 1);
    EXPECT_EQ(p->e->numOutputs, 1);
    EXPECT_EQ(p->e->uniqueID, static_cast<int32_t>(('D' << 24) | ('c' << 16) | ('L' << 8) | 'v'));
    EXPECT_EQ(p->Text(effGetProductString), "doc product");
    EXPECT_EQ(p->Text(effGetEffectName), "Patch");
    p->Start(44100.0f, 64);
    std::vector<std::vector<float>> in{std::vector<float>(64)}, out{std::vector<float>(64, 9.0f)};
    for (int i = 0; i < 64; ++i) in[0][i] = 0.01f * static_cast<float>(i);
    p->Process(in, out, 64);
    p->Process(in, out, 64);
    for (int i = 0; i < 64; ++i) ASSERT_FLOAT_EQ(out[0][i], in[0][i] * 0.8f) << i;
    // A rebuild (new rate) plays the same.
    p->Dispatch(effMainsChanged, 0, 0);
    p->Dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
    p->Dispatch(effMainsChanged, 0, 1);
    p->Process(in, out, 64);
    p->Process(in, out, 64);
    EXPECT_FLOAT_EQ(out[0][10], in[0][10] * 0.8f);
}

TEST(DocumentProjects, DamagedDocumentGivesNoPlugin)
{
    RecordingHost host;
    vn::testkit::MessageCapture boxes;
    std::vector<uint8_t> bytes = LevelDocument();
    bytes.resize(bytes.size() / 2);
    ScopedProject project([bytes](std::u16string& error) -> std::unique_ptr<PluginProject> {
        auto p = DocumentProject::Read(bytes, nullptr);
        if (!p) error = u"unreadable";
        return p;
    });
    EXPECT_EQ(MakePlugin(), nullptr);
    EXPECT_GE(boxes.Count(), 1u);
    EXPECT_EQ(VnVstConstructionFlag(), 0);
}

TEST(DocumentProjects, FeedbackLoopIsReportedWithItsModulesAndThePluginStaysSilent)
{
    RecordingHost host;
    ProjectBuilder b;
    CContainer* patch = b.AddContainer(b.Root(), CString(u"Patch"));
    CUG* io = patch->EnsureIOModule();
    CUG* a = b.AddModule(patch, CString(u"Level Adj"), CString(u"Alpha"));
    CUG* c = b.AddModule(patch, CString(u"Level Adj"), CString(u"Beta"));
    b.Connect(patch, io->FindLastSparePlug(), PinNamed(a, CString(u"Input 1")));
    b.Connect(patch, PinNamed(a, CString(u"Output")), PinNamed(c, CString(u"Input 1")));
    b.Connect(patch, PinNamed(c, CString(u"Output")), PinNamed(a, CString(u"Input 2")));
    b.Connect(patch, PinNamed(a, CString(u"Output")), io->FindLastSparePlug());
    DocumentSettings settings;
    settings.uniqueId = CString(u"FbLp");
    const std::vector<uint8_t> bytes = b.StoreDocument(settings);
    ScopedProject project([bytes](std::u16string& error) { return OpenProjectBytes(bytes, nullptr, error); });
    auto p = MakePlugin();
    ASSERT_TRUE(p);
    vn::testkit::MessageCapture boxes;
    p->Start(44100.0f, 64);
    ASSERT_EQ(boxes.Count(), 1u);
    const std::u16string text = boxes.Last().text;
    EXPECT_EQ(text.rfind(u"This patch contains a FEEDBACK path", 0), 0u);
    EXPECT_NE(text.find(u"Patch.Alpha"), std::u16string::npos);
    EXPECT_NE(text.find(u"Patch.Beta"), std::u16string::npos);
    EXPECT_NE(text.find(u"See 'Tutorials - Tricks and Traps' in the Help File."), std::u16string::npos);
    EXPECT_EQ(p->Object().GetApp().GetAudioMaster(), nullptr);
    std::vector<std::vector<float>> in{std::vector<float>(64, 1.0f)}, out{std::vector<float>(64, 3.0f)};
    p->Process(in, out, 64);
    EXPECT_EQ(out[0][0], 3.0f);
}

TEST(DocumentProjects, ProgramChunkAndNameCallsAreSafeWithoutAPatchManager)
{
    RecordingHost host;
    vn::testkit::MessageCapture boxes;
    const std::vector<uint8_t> bytes = LevelDocument();
    ScopedProject project([bytes](std::u16string& error) { return OpenProjectBytes(bytes, nullptr, error); });
    auto p = MakePlugin();
    ASSERT_TRUE(p);
    p->Start(44100.0f, 64);
    void* data = nullptr;
    const intptr_t size = p->Dispatch(effGetChunk, 0, 0, &data);
    EXPECT_GE(size, 0);
    uint8_t junk[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    EXPECT_EQ(p->Dispatch(effSetChunk, 0, sizeof junk, junk), 0);
    EXPECT_EQ(p->Dispatch(effSetChunk, 1, sizeof junk, junk), 0);
    p->Dispatch(effSetProgram, 0, 3);
    char name[] = "Named";
    p->Dispatch(effSetProgramName, 0, 0, name);
    p->Text(effGetProgramName);
    p->Dispatch(effCopyProgram, 0);
    char indexed[64] = {};
    EXPECT_EQ(p->Dispatch(effGetProgramNameIndexed, 2, 0, indexed), 1);
    std::vector<std::vector<float>> in{std::vector<float>(64, 0.5f)}, out{std::vector<float>(64)};
    p->Process(in, out, 64);
    p->Process(in, out, 64);
    EXPECT_FLOAT_EQ(out[0][0], 0.4f);
}
