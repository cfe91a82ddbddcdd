// The host wrapper of a hosted VST 2 plug-in: loading and its failures, the
// answers to the plug-in's host calls, names and counts, and unloading.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/vst2/Opcodes.h"
#include "platform/vst2/VstFileSelect.h"
#include "platform/win/MessageBox.h"
#include "registry/LoadedVstPlugin.h"
#include "testkit/MessageCapture.h"
#include "testkit/TempFolder.h"
#include "tests/plugins/HostedProbeLog.h"

namespace {

using hosted_probe::LogReader;
using hosted_probe::PathText;

// An owner that records what reaches it and answers the file dialog.
class RecordingOwner final : public VST_HostApp {
public:
    // The idle calls, the events and the display update are noted as plain words in the order they
    // arrive, so a test can compare a whole sequence with one list.
    void StartIdleCalls() override { calls.push_back("start idle"); }
    void StopIdleCalls() override { calls.push_back("stop idle"); }
    void ProcessEvents(VstEvents*) override { calls.push_back("events"); }
    intptr_t SetTime(VstTimeInfo*) override { return 0; }
    // Hands out the address of the member, which lets a test check that the plug-in receives this
    // very pointer.
    VstTimeInfo* GetTime(int32_t) override { return &time; }
    int32_t GetSampleRate() override { return 48000; }
    int32_t GetBlockSize() override { return 96; }
    // The arguments are noted before fileName is overwritten, so the entry shows the name the
    // wrapper passed in and not the choice that goes back.
    int FileSelector(int open, CString& extension, CString& fileName) override
    {
        calls.push_back("file selector " + std::to_string(open) + " " + extension.ToUtf8() + " " + fileName.ToUtf8());
        fileName = choice;
        return answer;
    }
    void Automate(int32_t index, float value) override
    {
        calls.push_back("automate " + std::to_string(index) + " " + std::to_string(value));
    }
    void UpdateDisplay() override { calls.push_back("update display"); }

    std::vector<std::string> calls;
    VstTimeInfo time{};
    CString choice;
    // The dialog result. A test sets IDCANCEL here to play a user who cancels.
    int answer = vn::win::IDOK;
};

TEST(LoadedVstPlugin, EachLoadFailureShowsItsMessageAndKeepsNothing)
{
    // A path in the build folder with no file behind it, so loading stops before there is a
    // library to look into.
    const std::string missing = (std::filesystem::path(VN_BINARY_DIR) / "no_such_plugin.so").generic_string();
    struct Case {
        CString path;
        // Only the start of the text is fixed, since the missing file's message goes on with the
        // loader's own words.
        std::u16string begins;
    };
    const Case cases[] = {
        {CString::FromUtf8(missing), u"Can't load VST Plugin("},
        {PathText("vn_test_noentry.so"), u"Can't open VST Plugin. (Plugin Entrypoint call failed). ("},
        {PathText("vn_test_badmagic.so"), u"Can't open VST Plugin. (not a vst plugin). ("},
        {PathText(hosted_probe::kThrowing), u"Can't open VST Plugin. (Plugin Entrypoint call failed). ("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.ToUtf8());
        // A new capture for each case, made before Load, so that the count of 1 below belongs to
        // this case alone.
        vn::testkit::MessageCapture boxes;
        RecordingOwner owner;
        LoadedVstPlugin plugin(&owner);
        // Load returns 1 on failure and 0 on success. After a failure the path is empty too, not
        // the one that was tried.
        EXPECT_EQ(plugin.Load(c.path), 1);
        EXPECT_FALSE(plugin.IsLoaded());
        EXPECT_TRUE(plugin.GetPath().IsEmpty());
        ASSERT_EQ(boxes.Count(), 1u);
        const std::u16string text = boxes.Last().text;
        EXPECT_EQ(text.substr(0, c.begins.size()), c.begins) << CString(text).ToUtf8();
        // The file name closes the text in its parentheses.
        EXPECT_TRUE(text.ends_with(u"(" + c.path.str() + u").")) << CString(text).ToUtf8();
        // The mask keeps the button bits only, so the icon does not enter the comparison.
        EXPECT_EQ(boxes.Last().type & vn::win::MB_TYPEMASK, vn::win::MB_OK);
        // Nothing stays: the wrapper loads a good plug-in next.
        EXPECT_EQ(plugin.Load(PathText(hosted_probe::kMain)), 0);
        EXPECT_TRUE(plugin.IsLoaded());
    }
    // The loader's own reason stands first in the missing file's text.
    vn::testkit::MessageCapture boxes;
    // No owner is needed to get as far as the message box.
    LoadedVstPlugin plugin(nullptr);
    plugin.Load(CString::FromUtf8(missing));
    EXPECT_NE(boxes.Last().text.find(u"No such file"), std::u16string::npos) << CString(boxes.Last().text).ToUtf8();
}

TEST(LoadedVstPlugin, AThrowingOpenIsClosedAndFreed)
{
    vn::testkit::MessageCapture boxes;
    LogReader log(hosted_probe::kThrowing);
    // The log is read through the plug-in's file name and may hold earlier calls, so it is emptied
    // before the load under test.
    log.Clear();
    {
        LoadedVstPlugin plugin(nullptr);
        EXPECT_EQ(plugin.Load(PathText(hosted_probe::kThrowing)), 1);
    }
    // The open call throws, yet the plug-in still gets its close call, and the instance count is
    // back at 0. Both are read after the wrapper has left its scope, so a second close from its
    // destructor would show up in the list.
    EXPECT_EQ(log.Opcodes(), (std::vector<int32_t>{effOpen, effClose}));
    EXPECT_EQ(log.Instances(), 0);
}

TEST(LoadedVstPlugin, AnswersThePluginsHostCalls)
{
    RecordingOwner owner;
    LoadedVstPlugin plugin(&owner);
    LogReader log(hosted_probe::kMain);
    ASSERT_EQ(plugin.Load(PathText(hosted_probe::kMain)), 0);
    // Inside main the plug-in has no record yet: the call still reaches us.
    EXPECT_EQ(log.VersionAnswer(), 2200);

    struct Case {
        int32_t opcode;
        intptr_t answer;
    };
    // The sample rate and block size are the numbers RecordingOwner returns; with another owner
    // they would differ. The last two rows, one past audioMasterGetChunkFile and 999, show that an
    // opcode without an answer of its own gives 0.
    const Case cases[] = {
        {audioMasterVersion, 2200},
        {audioMasterWantMidi, 1},
        {audioMasterTempoAt, 1200000},
        {audioMasterGetParameterQuantization, 1},
        {audioMasterGetSampleRate, 48000},
        {audioMasterGetBlockSize, 96},
        {audioMasterGetVendorVersion, 1},
        {audioMasterGetLanguage, 1},
        {audioMasterCanDo, 0},
        {audioMasterCurrentId, 0},
        {audioMasterIOChanged, 0},
        {audioMasterSizeWindow, 0},
        {audioMasterBeginEdit, 0},
        {audioMasterGetChunkFile, 0},
        {audioMasterGetChunkFile + 1, 0},
        {999, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plugin.OnPluginCall(plugin.Effect(), c.opcode, 0, 0, nullptr, 0.0f), c.answer) << c.opcode;

    char text[64];
    // Filled with a letter first, so the comparison with the vendor name holds only if the call
    // writes the closing zero itself.
    std::memset(text, 'x', sizeof text);
    plugin.OnPluginCall(plugin.Effect(), audioMasterGetVendorString, 0, 0, text, 0.0f);
    EXPECT_STREQ(text, "Quorvel");
    plugin.OnPluginCall(plugin.Effect(), audioMasterGetProductString, 0, 0, text, 0.0f);
    EXPECT_STREQ(text, "Varnola");

    // Loading may have reached the owner already. From here the list holds just the four calls
    // below.
    owner.calls.clear();
    plugin.OnPluginCall(plugin.Effect(), audioMasterAutomate, 2, 0, nullptr, 0.5f);
    plugin.OnPluginCall(plugin.Effect(), audioMasterIdle, 0, 0, nullptr, 0.0f);
    plugin.OnPluginCall(plugin.Effect(), audioMasterNeedIdle, 0, 0, nullptr, 0.0f);
    plugin.OnPluginCall(plugin.Effect(), audioMasterUpdateDisplay, 0, 0, nullptr, 0.0f);
    // Idle and NeedIdle each start the idle calls, hence the entry twice. The value 0.5 reads
    // 0.500000 because std::to_string prints six decimals.
    EXPECT_EQ(owner.calls,
              (std::vector<std::string>{"automate 2 0.500000", "start idle", "start idle", "update display"}));
    EXPECT_TRUE(plugin.NeedsIdle());
    // The answer is the owner's time record as an address, passed on without a copy.
    EXPECT_EQ(plugin.OnPluginCall(plugin.Effect(), audioMasterGetTime, 0, 0, nullptr, 0.0f),
              reinterpret_cast<intptr_t>(&owner.time));
}

TEST(LoadedVstPlugin, TheDirectoryIsEachPluginsOwnFolder)
{
    // Declared before the two wrappers, so it is destroyed after them and the copied library is
    // unloaded before its folder goes.
    vn::testkit::TempFolder folder;
    const std::filesystem::path copy = folder.Path() / "copied_probe.so";
    std::filesystem::copy_file(hosted_probe::Path(hosted_probe::kMain), copy);
    LoadedVstPlugin here(nullptr);
    LoadedVstPlugin there(nullptr);
    ASSERT_EQ(here.Load(PathText(hosted_probe::kMain)), 0);
    ASSERT_EQ(there.Load(CString::FromUtf8(copy.generic_string())), 0);
    // Both answers are fetched before either is compared. If the two wrappers shared one text
    // buffer, the second call would overwrite the first and the comparison of a would fail.
    const auto* a =
        reinterpret_cast<const char*>(here.OnPluginCall(here.Effect(), audioMasterGetDirectory, 0, 0, nullptr, 0.0f));
    const auto* b =
        reinterpret_cast<const char*>(there.OnPluginCall(there.Effect(), audioMasterGetDirectory, 0, 0, nullptr, 0.0f));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(std::string(a), hosted_probe::Path("").generic_string());
    // The directory ends in a slash, which the temporary folder's path lacks and gets here.
    EXPECT_EQ(std::string(b), folder.Path().generic_string() + "/");
}

TEST(LoadedVstPlugin, NamesAndParameterCounts)
{
    struct Case {
        const char* file;
        std::u16string name;
        int32_t parameters;
    };
    const Case cases[] = {
        {hosted_probe::kMain, u"VN Hosted Probe", 3},
        {hosted_probe::kGak, u"GakStoar Delta", 1000},
        {hosted_probe::kTank, u"SampleTank", 0},
        // Version 1 (no effect-name call) and an empty name: the file's title.
        {hosted_probe::kVersion1, u"vn_hosted_probe_v1", 2},
    };
    // A new wrapper for each file, so no name or count can be left over from the plug-in before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        LoadedVstPlugin plugin(nullptr);
        ASSERT_EQ(plugin.Load(PathText(c.file)), 0);
        EXPECT_EQ(plugin.GetEffectName().str(), c.name);
        EXPECT_EQ(plugin.GetNumParams(), c.parameters);
    }
}

TEST(LoadedVstPlugin, SendVstMidiEventIsAskedUnlessTheIdIsRnbw)
{
    struct Case {
        const char* file;
        bool can;
        // Whether the question reaches the plug-in as effCanDo. The first row gets its yes without
        // it.
        bool asked;
    };
    const Case cases[] = {
        {hosted_probe::kRnbw, true, false},
        {hosted_probe::kMain, false, true},
        {hosted_probe::kSynth, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        LoadedVstPlugin plugin(nullptr);
        ASSERT_EQ(plugin.Load(PathText(c.file)), 0);
        LogReader log(c.file);
        // Cleared after the load, so only the calls caused by CanDo are counted.
        log.Clear();
        EXPECT_EQ(plugin.CanDo(CString(u"sendVstMidiEvent")), c.can);
        const std::vector<int32_t> opcodes = log.Opcodes();
        // Exactly one effCanDo when the plug-in is asked, so a repeated question fails as well.
        EXPECT_EQ(std::count(opcodes.begin(), opcodes.end(), effCanDo), c.asked ? 1 : 0);
    }
}

TEST(LoadedVstPlugin, VersionOneNamesComeFromSelectingEachProgram)
{
    LogReader log(hosted_probe::kVersion1);
    // The names are collected during Load, so the log has to be emptied before it and not after.
    log.Clear();
    LoadedVstPlugin plugin(nullptr);
    ASSERT_EQ(plugin.Load(PathText(hosted_probe::kVersion1)), 0);
    std::vector<int64_t> selected;
    for (const hosted_probe::Call& c : log.Calls())
        if (c.opcode == effSetProgram) selected.push_back(c.value);
    // Programs 0, 1 and 2 in turn, then the one it was on (1) again.
    EXPECT_EQ(selected, (std::vector<int64_t>{0, 1, 2, 1}));
    // Collecting the names leaves the current program as it was, which is what the fourth
    // selection above is for.
    EXPECT_EQ(plugin.GetProgram(), 1);
    ASSERT_EQ(plugin.ProgramNames().size(), 3u);
    EXPECT_EQ(plugin.GetProgramNameFromList(0).str(), u"One");
    EXPECT_EQ(plugin.GetProgramNameFromList(2).str(), u"Three");
    // Three programs give the valid positions 0 to 2; 3 is the first one outside and throws.
    EXPECT_THROW(plugin.GetProgramNameFromList(3), std::invalid_argument);
}

TEST(LoadedVstPlugin, EditorRectangleAndParameterNames)
{
    LoadedVstPlugin plugin(nullptr);
    ASSERT_EQ(plugin.Load(PathText(hosted_probe::kMain)), 0);
    EXPECT_EQ(plugin.GetEditorRect(), (LoadedVstPlugin::Rect{0, 0, 20, 20}));
    EXPECT_EQ(plugin.GetParameterName(0).str(), u"Gain");
    // A byte above 127 at position 5 ends the name there.
    EXPECT_EQ(plugin.GetParameterName(1).str(), u"Level");
    // The display text is taken as the plug-in gives it, here with three decimals.
    EXPECT_EQ(plugin.GetParameterDisplay(0).str(), u"0.500");
}

TEST(LoadedVstPlugin, UnloadingWithTheEditorOpenClosesTheEditorFirst)
{
    RecordingOwner owner;
    LogReader log(hosted_probe::kMain);
    {
        LoadedVstPlugin plugin(&owner);
        ASSERT_EQ(plugin.Load(PathText(hosted_probe::kMain)), 0);
        plugin.OpenEditor(nullptr);
        EXPECT_TRUE(plugin.IsEditorOpen());
        // Emptied once the editor is open, so both lists hold only what Unload causes.
        log.Clear();
        owner.calls.clear();
        plugin.Unload();
        EXPECT_FALSE(plugin.IsLoaded());
    }
    // The editor has to close first, because a VST 2 plug-in is gone after effClose and can take
    // no further call. The list is read after the wrapper's destructor, so it also shows that an
    // explicit Unload is not followed by a second close.
    EXPECT_EQ(log.Opcodes(), (std::vector<int32_t>{effEditClose, effClose}));
    // Stopping the idle calls is the first thing the owner hears.
    EXPECT_EQ(owner.calls.front(), "stop idle");
    EXPECT_EQ(log.Instances(), 0);
}

TEST(LoadedVstPlugin, TheFileChoiceGoesOnlyIntoTheReturnBuffer)
{
    RecordingOwner owner;
    // Longer than the 16 bytes offered below, so the copy has to be cut.
    owner.choice = CString(u"/some/folder/a_very_long_file_name.wav");
    LoadedVstPlugin plugin(&owner);
    ASSERT_EQ(plugin.Load(PathText(hosted_probe::kMain)), 0);

    VstFileType type{};
    std::strcpy(type.dosType, "wav");
    char initial[] = "start.wav";
    // Sixteen bytes for the plug-in's buffer and eight marks behind it, which reveal a write past
    // the end.
    std::vector<char> returned(16 + 8, '#');
    VstFileSelect select{};
    select.nbFileTypes = 1;
    select.fileTypes = &type;
    select.initialPath = initial;
    select.returnPath = returned.data();
    select.sizeReturnPath = 16;
    // A copy from before the call, to compare the title with afterwards.
    const VstFileSelect before = select;
    plugin.OnPluginCall(plugin.Effect(), audioMasterOpenFileSelector, 0, 0, &select, 0.0f);
    // The 1 stands for an open dialog, the extension comes from dosType of the first file type,
    // and the name is the initial path.
    EXPECT_EQ(owner.calls.back(), "file selector 1 wav start.wav");
    EXPECT_STREQ(returned.data(), "/some/folder/a_");  // 15 bytes and the zero
    EXPECT_EQ(std::string(returned.begin() + 16, returned.end()), std::string(8, '#'));
    EXPECT_EQ(select.nbReturnPath, 1);
    EXPECT_EQ(std::memcmp(select.title, before.title, sizeof select.title), 0);
    // The pointer itself is compared: the choice must not replace the initial path.
    EXPECT_EQ(select.initialPath, initial);

    // Without a return buffer the choice is written nowhere; a cancel
    // changes nothing.
    VstFileSelect none{};
    // The owner still answers OK with a choice here. With no file types, no initial path and no
    // return buffer the call must cope with null pointers, and it reports 0 paths.
    EXPECT_EQ(plugin.OnPluginCall(plugin.Effect(), audioMasterOpenFileSelector, 0, 0, &none, 0.0f), 0);
    EXPECT_EQ(none.nbReturnPath, 0);
    owner.answer = vn::win::IDCANCEL;
    // The marks and the count are set back, since the first call changed both and would hide a
    // write made after the cancel.
    returned.assign(returned.size(), '#');
    select.nbReturnPath = 0;
    plugin.OnPluginCall(plugin.Effect(), audioMasterOpenFileSelector, 0, 0, &select, 0.0f);
    EXPECT_EQ(returned.front(), '#');
    EXPECT_EQ(select.nbReturnPath, 0);
}

}  // namespace
