// Projects built in code, stored with their document record, packed into a
// copy of a library and opened from it as the plug-in does; and damaged
// projects, which must fail cleanly.

#include "shell/CVarnolaDocVST.h"

#include "document/CContainer.h"
#include "document/CLine2.h"
#include "document/CUG.h"
#include "platform/win/Files.h"
#include "registry/IPlug.h"
#include "registry/imbedded_file.h"
#include "shell/CVarnolaAppBase.h"
#include "testkit/MessageCapture.h"
#include "testkit/ProjectBuilder.h"
#include "testkit/SampleDocumentSettings.h"
#include "testkit/TempFolder.h"
#include "testkit/ToolProcess.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using vn::testkit::MessageCapture;
using vn::testkit::ProjectBuilder;
using vn::testkit::SampleDocumentSettings;
using vn::testkit::TempFolder;

namespace {

// Two routes lead to the reader. Pack writes a stored project to disk and runs the packing tool to
// put it into a copy of the test plug-in, which Open then reads from its path; the other tests
// hand the stored bytes, often altered first, straight to ReadProject. Describe turns a tree into
// text, so the built tree and the loaded one can be compared although they share no objects.
// MessageCapture counts what the user would be told. The project file version is process-wide
// state, so several tests check that it is back at the current one after a load.
const std::filesystem::path kVnpack = tooltest::Vnpack();
const std::filesystem::path kVnproject = tooltest::BuildPath("tools/vnproject/vnproject");
const std::filesystem::path kTemplate = tooltest::TestPlugin("vn_test_gain");

std::string Utf8(const CString& text)
{
    return text.ToUtf8();
}

// The tree as text: every child in order with its class, title, pins (name
// and value) and wires (both ends by module title and pin name).
void Describe(CContainer* container, const std::string& indent, std::string& out)
{
    const CObList& children = container->Children();
    for (POSITION pos = children.GetHeadPosition(); pos;) {
        CObject* child = children.GetNext(pos);
        out += indent;
        out += child->GetRuntimeClass()->m_lpszClassName;
        // Pointers differ between the built and the loaded tree, so a wire is identified by what
        // both trees share. Both ends are dereferenced unchecked: a wire in a described tree must
        // have its two pins and their owners.
        if (auto* wire = dynamic_cast<CLine2*>(child)) {
            for (IPlug* end : {wire->GetFrom(), wire->GetTo()}) {
                out += ' ';
                out += Utf8(end->GetOwner()->GetTitle());
                out += '.';
                out += Utf8(end->GetName());
            }
            out += '\n';
            continue;
        }
        // A child that is neither a wire nor a module still gives a line with its class name, so
        // an extra or missing one shows in the comparison.
        auto* module = dynamic_cast<CUG*>(child);
        if (!module) {
            out += '\n';
            continue;
        }
        out += " '";
        out += Utf8(module->GetTitle());
        out += module->IsOwnDisabled() ? "' disabled\n" : "'\n";
        for (IPlug* pin : module->Plugs()) {
            out += indent;
            out += "  pin ";
            out += Utf8(pin->GetName());
            out += '=';
            out += Utf8(pin->GetDefault());
            out += " wires ";
            out += std::to_string(pin->GetWireCount());
            out += '\n';
        }
        // A container is itself a module: its own title and pins are written first, then its
        // children, four spaces deeper.
        if (auto* inner = dynamic_cast<CContainer*>(module)) Describe(inner, indent + "    ", out);
    }
}

// A missing root gives just "root " with no title or line break, so a load that left no tree shows
// up as a text difference instead of a null dereference.
std::string Describe(CContainer* root)
{
    std::string out = "root ";
    if (!root) return out;
    out += Utf8(root->GetTitle());
    out += '\n';
    Describe(root, "  ", out);
    return out;
}

// A patch with nested containers, wires, changed values and a disabled module.
struct SampleProject {
    SampleProject()
    {
        // The modules below are asked for by type name, so the types have to be registered before
        // the first AddModule.
        vn::testkit::RegisterTestModuleTypes();
        CContainer* root = builder.Root();
        builder.AddModule(root, CString(u"Test Enum In"), CString(u"Before the patch"));
        builder.AddContainer(root, CString(u"Switched off"))->SetDisabled(true);
        // This container comes after a plain module and a disabled container, yet it is the one
        // the tests expect as the top container. Moving it to the front would stop the sample from
        // showing that those two are passed over.
        synth = builder.AddContainer(root, CString(u"Synth"));
        CUG* osc = builder.AddModule(synth, CString(u"Test Osc"), CString(u"Osc"));
        CUG* mixer = builder.AddModule(synth, CString(u"Test Mixer"), CString(u"Mix"));
        vn::testkit::PinNamed(osc, CString(u"Level"))->SetDefault(CString(u"7.25"));
        // Besides putting a wire into the tree, this puts the class name "CLine2" into the stored
        // bytes, which UnknownClassFailsWithItsReason searches for.
        builder.Connect(synth, vn::testkit::PinNamed(osc, CString(u"Out")),
                        vn::testkit::PinNamed(mixer, CString(u"Spare")));
        CContainer* inner = builder.AddContainer(synth, CString(u"Inner"));
        CUG* off = builder.AddModule(inner, CString(u"Test Enum In"), CString(u"Off"));
        off->SetDisabled(true);
    }
    ProjectBuilder builder;
    CContainer* synth = nullptr;
};

// The first element is the program and the rest are its arguments, so the list must not be empty.
// On failure the tool's error output goes into the test log.
int RunTool(const std::vector<std::string>& arguments)
{
    const tooltest::ProcessResult result =
        tooltest::Run(arguments.front(), std::vector<std::string>(arguments.begin() + 1, arguments.end()));
    EXPECT_EQ(result.exitCode, 0) << result.err;
    return result.exitCode;
}

// The checks are EXPECT because an ASSERT cannot be used in a function that returns a value. The
// path is therefore returned even when packing failed, and the caller's ASSERT on Open is what
// stops the test.
std::filesystem::path Pack(const TempFolder& folder, const std::vector<uint8_t>& project)
{
    const auto projectFile = folder / "project.vn1";
    const auto packed = folder / "vn_packed.so";
    EXPECT_TRUE(vn::win::WriteWholeFile(projectFile, project));
    EXPECT_EQ(RunTool({kVnpack.string(), projectFile.string(), kTemplate.string(), packed.string()}), 0);
    return packed;
}

// Comparing field by field makes a failure name the setting that was lost. A setting added to the
// record needs its own line here to be covered.
void ExpectSettings(const CVarnolaDocBase& doc, const DocumentSettings& expected)
{
    const DocumentSettings& s = doc.Settings();
    EXPECT_EQ(s.projectName, expected.projectName);
    EXPECT_EQ(s.optionA, expected.optionA);
    EXPECT_EQ(s.optionB, expected.optionB);
    EXPECT_EQ(s.uniqueId, expected.uniqueId);
    EXPECT_EQ(s.textC, expected.textC);
    EXPECT_EQ(s.optionC, expected.optionC);
    EXPECT_EQ(s.aboutText, expected.aboutText);
    EXPECT_EQ(s.canMono, expected.canMono);
    EXPECT_EQ(s.editorWidth, expected.editorWidth);
    EXPECT_EQ(s.editorHeight, expected.editorHeight);
    EXPECT_EQ(s.pluginFlags, expected.pluginFlags);
    EXPECT_EQ(s.programCount, expected.programCount);
    EXPECT_EQ(s.vendorText, expected.vendorText);
    EXPECT_EQ(s.textD, expected.textD);
    EXPECT_EQ(s.productText, expected.productText);
}

}  // namespace

TEST(ProjectLoading, PackedProjectOpensWithTheSameTree)
{
    TempFolder folder;
    SampleProject sample;
    const DocumentSettings settings = SampleDocumentSettings();
    const auto packed = Pack(folder, sample.builder.StoreDocument(settings));

    // The capture starts after packing and before the document exists, so the count covers the
    // opening alone.
    MessageCapture messages;
    CVarnolaDocVST doc(nullptr);
    ASSERT_TRUE(doc.Open(packed));
    EXPECT_EQ(messages.Count(), 0u);
    EXPECT_EQ(Describe(doc.GetRootContainer()), Describe(sample.builder.Root()));
    ExpectSettings(doc, settings);
    ASSERT_NE(doc.GetTopContainer(), nullptr);
    EXPECT_EQ(doc.GetTopContainer()->GetTitle(), CString(u"Synth"));
    EXPECT_EQ(doc.GetFileVersion(), CURRENT_FILE_VERSION);
    EXPECT_EQ(GetProjectFileVersion(), CURRENT_FILE_VERSION);
    EXPECT_TRUE(doc.IsLoaded());
}

TEST(ProjectLoading, ProjectWrittenByTheToolOpens)
{
    TempFolder folder;
    const auto projectFile = folder / "tool.vn1";
    // Here the project comes from the command-line tool and a JSON description instead of
    // ProjectBuilder, so the tool's output is held to the same reader.
    const std::string description = std::string(VN_SOURCE_DIR) + "/tests/data/projects/level.json";
    ASSERT_EQ(RunTool({kVnproject.string(), description, projectFile.string()}), 0);
    const auto packed = folder / "vn_tool.so";
    ASSERT_EQ(RunTool({kVnpack.string(), projectFile.string(), kTemplate.string(), packed.string()}), 0);
    MessageCapture messages;
    CVarnolaDocVST doc(nullptr);
    ASSERT_TRUE(doc.Open(packed));
    EXPECT_EQ(messages.Count(), 0u);
    ASSERT_NE(doc.GetTopContainer(), nullptr);
    EXPECT_EQ(doc.GetTopContainer()->GetTitle(), CString(u"VN Level"));
}

TEST(ProjectLoading, LibraryWithoutProjectReportsItsDataFile)
{
    TempFolder folder;
    // The file name matters: its stem gives both the "Synth: " prefix of the message and the name
    // of the "Synth.dat" file beside the library.
    const auto copy = folder / "Synth.so";
    std::filesystem::copy_file(kTemplate, copy);
    MessageCapture messages;
    CVarnolaDocVST doc(nullptr);
    EXPECT_FALSE(doc.Open(copy));
    EXPECT_EQ(doc.GetRootContainer(), nullptr);
    ASSERT_EQ(messages.Count(), 1u);
    const std::u16string expected =
        u"Synth: Can't find plugin resource data. (" + CString((folder / "Synth.dat").string()).str() + u")";
    EXPECT_EQ(messages.Last().text, expected);
    EXPECT_EQ(messages.Last().Icon(), vn::win::MessageIcon::Warning);
}

TEST(ProjectLoading, NewerProjectIsRefused)
{
    SampleProject sample;
    auto bytes = sample.builder.StoreDocument(SampleDocumentSettings());
    // The version is stored low byte first, so changing byte 0 alone raises it by one, giving the
    // smallest version that counts as newer.
    bytes[0] = 0x59;  // 115800 = 0x1C458: becomes 0x1C459
    MessageCapture messages;
    CVarnolaDocVST doc(nullptr);
    EXPECT_FALSE(doc.ReadProject(bytes, "/plugins/Synth.so"));
    EXPECT_EQ(doc.GetRootContainer(), nullptr);
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_NE(messages.Last().text.find(u"(V1.16)"), std::u16string::npos);
    EXPECT_EQ(GetProjectFileVersion(), CURRENT_FILE_VERSION);
}

TEST(ProjectLoading, EmbeddedFilesGoToTheApplicationOnce)
{
    SampleProject sample;
    // The list holds the addresses of these local objects, so they must stay alive until
    // StoreDocument has written them.
    imbedded_file sample1(CString(u"Samples\\Kick.wav"), {1, 2, 3});
    imbedded_file library(CString(u"lib.vnm"), {4});
    CObList files;
    files.AddTail(&sample1);
    files.AddTail(&library);
    auto bytes = sample.builder.StoreDocument(SampleDocumentSettings(), &files);

    // The application is declared before the document that points to it, so it is destroyed after
    // it.
    CVarnolaAppBase app;
    CVarnolaDocVST doc(&app);
    ASSERT_TRUE(doc.ReadProject(bytes, "/plugins/Synth.so"));
    ASSERT_EQ(app.GetEmbeddedFiles().GetCount(), 2);
    auto* first = static_cast<imbedded_file*>(app.GetEmbeddedFiles().GetHead());
    EXPECT_EQ(first->GetName(), CString(u"Samples\\Kick.wav"));
    EXPECT_EQ(std::vector<uint8_t>(first->GetData().begin(), first->GetData().end()), (std::vector<uint8_t>{1, 2, 3}));

    // A second load into the same application keeps the files it has.
    ASSERT_TRUE(doc.ReadProject(bytes, "/plugins/Synth.so"));
    ASSERT_EQ(app.GetEmbeddedFiles().GetCount(), 2);
    // The same pointer at the head shows that the first object was kept, not replaced by an equal
    // one; the count of 2 rather than 4 shows that nothing was added twice.
    EXPECT_EQ(app.GetEmbeddedFiles().GetHead(), first);
}

TEST(ProjectLoading, UnknownClassFailsWithItsReason)
{
    SampleProject sample;
    auto bytes = sample.builder.StoreDocument(SampleDocumentSettings());
    // Built from a byte range, the string keeps zero bytes, so the search covers the whole project
    // and does not stop at the first zero.
    const std::string stored(bytes.begin(), bytes.end());
    const auto at = stored.find("CLine2");
    ASSERT_NE(at, std::string::npos);
    // Index 5 is the final "2", so the name becomes "CLine9". The length stays the same and the
    // bytes after it keep their places; only the class lookup can fail.
    bytes[at + 5] = '9';  // a class this library does not have
    MessageCapture messages;
    CVarnolaDocVST doc(nullptr);
    EXPECT_FALSE(doc.ReadProject(bytes, "/plugins/Synth.so"));
    EXPECT_EQ(doc.GetRootContainer(), nullptr);
    ASSERT_EQ(messages.Count(), 1u);
    // rfind with position 0 tests for a prefix. The reason inside the parentheses is left open.
    EXPECT_EQ(messages.Last().text.rfind(u"Synth: The plugin's project data is damaged. (", 0), 0u);
    EXPECT_EQ(GetProjectFileVersion(), CURRENT_FILE_VERSION);
}

TEST(ProjectLoading, EveryTruncationFailsCleanly)
{
    SampleProject sample;
    const auto full = sample.builder.StoreDocument(SampleDocumentSettings());
    // The sizes run from 0, an empty project, to one byte short of the full one. Each cut must be
    // refused with exactly one message and leave no root container.
    for (std::size_t size = 0; size < full.size(); ++size) {
        std::vector<uint8_t> cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(size));
        MessageCapture messages;
        CVarnolaDocVST doc(nullptr);
        EXPECT_FALSE(doc.ReadProject(cut, "/plugins/Synth.so")) << size;
        EXPECT_EQ(doc.GetRootContainer(), nullptr) << size;
        EXPECT_EQ(messages.Count(), 1u) << size;
        EXPECT_EQ(GetProjectFileVersion(), CURRENT_FILE_VERSION) << size;
    }
}

TEST(ProjectLoading, RandomByteChangesNeverEscape)
{
    SampleProject sample;
    const auto full = sample.builder.StoreDocument(SampleDocumentSettings());
    // The fixed seed repeats the same rounds on every run with the same standard library, so a
    // reported round can be reproduced.
    std::mt19937 random(20261221);
    // The distribution includes both ends, hence the minus one.
    std::uniform_int_distribution<std::size_t> position(0, full.size() - 1);
    std::uniform_int_distribution<int> byte(0, 255), changes(1, 4);
    int refused = 0;
    for (int round = 0; round < 3000; ++round) {
        auto bytes = full;
        // One to four writes per round. They may hit the same place or write the value already
        // there, so a round can leave the project intact, and both outcomes are accepted below.
        for (int n = changes(random); n > 0; --n) bytes[position(random)] = static_cast<uint8_t>(byte(random));
        MessageCapture messages;
        CVarnolaDocVST doc(nullptr);
        const bool opened = doc.ReadProject(bytes, "/plugins/Synth.so");
        // The result and the tree must agree: a root exists exactly when the load reported
        // success.
        EXPECT_EQ(opened, doc.GetRootContainer() != nullptr);
        EXPECT_EQ(GetProjectFileVersion(), CURRENT_FILE_VERSION) << round;
        refused += opened ? 0 : 1;
    }
    EXPECT_GT(refused, 0);  // the changes reach the reader
}
