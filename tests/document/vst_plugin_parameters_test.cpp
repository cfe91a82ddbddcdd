// The hosted plug-in's parameters as GUI clients see them: the iterator,
// handles, fields of the plug-in's parameters and of the five program
// parameters, and the plug-in's own changes reaching the clients.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "document/DocumentApp.h"
#include "document/VstParameterIterator.h"
#include "parameters/AutomationId.h"
#include "parameters/DialogService.h"
#include "platform/vst2/Opcodes.h"
#include "platform/win/MessageBox.h"
#include "testkit/TempFolder.h"
#include "tests/document/VstModuleRig.h"

namespace {

using vst_test::FieldChange;
using vst_test::RecordingClient;

// An application whose file dialog only records what it was asked.
class DialogRecordingApp final : public DocumentApp {
public:
    void AddEmbeddedFiles(CObList&) override {}
    void AddIdleClient(IdleClient*) override {}
    void RemoveIdleClient(IdleClient*) override {}
    // Answers "cancelled" and leaves the path untouched, so a command under test stops after
    // asking. Each request is kept as the direction and the extension, such as "open fxp".
    int BrowseForFile(bool open, const CString& extension, CString&) override
    {
        asked.push_back(std::string(open ? "open " : "save ") + extension.ToUtf8());
        return vn::win::IDCANCEL;
    }
    CString ResolveFilename(const CString& name, const CString&) override { return name; }

    std::vector<std::string> asked;
};

// A module hosting `file`, in a document of its own.
struct Hosted {
    // The client is registered last, so changes made while the module is loaded and attached are
    // not in its record.
    explicit Hosted(const std::string& file)
    {
        vst = vst_test::MakeModule(file);
        b.Root()->InsertChild(vst);
        vst->Attach(false);
        vst->RegisterClient(&client);
    }
    // Members go in reverse order, the client first and then the document with the module.
    // Unregistering here keeps the module from holding a pointer to a client that is gone.
    ~Hosted() { vst->UnregisterClient(&client); }

    // Returns null for a handle the module does not know, because p is left as it was set. Raw()
    // and Text() use the result unchecked and need a valid handle.
    IGuiHostParameter* Parameter(int32_t handle)
    {
        IGuiHostParameter* p = nullptr;
        vst->GetParameter(handle, p);
        return p;
    }
    // The field's block is handed over to the caller, so it is copied and then freed here. The
    // size can be -1 for an unknown field, which is why it is limited to 0 before it serves as a
    // length.
    std::vector<uint8_t> Raw(int32_t handle, int32_t field, int32_t& size)
    {
        void* data = nullptr;
        Parameter(handle)->GetFieldRaw(field, 0, data, size);
        std::vector<uint8_t> bytes;
        if (data) bytes.assign(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + std::max(size, 0));
        std::free(data);
        return bytes;
    }
    // The size counts bytes at two per character, and the text has no terminator: 30 bytes become
    // 15 characters.
    std::u16string Text(int32_t handle, int32_t field)
    {
        int32_t size = 0;
        const std::vector<uint8_t> bytes = Raw(handle, field, size);
        std::u16string t(static_cast<size_t>(size) / 2, u'\0');
        if (size > 0) std::memcpy(t.data(), bytes.data(), static_cast<size_t>(size));
        return t;
    }

    // Declared before the builder, which keeps its address, so that it is destroyed after it.
    DialogRecordingApp app;
    vn::testkit::ProjectBuilder b{&app};
    Ctl_VST_Plugin* vst = nullptr;
    RecordingClient client;
};

// Lists the handles in the iterator's order. A position without a parameter is listed as -1, so a
// gap would show in the comparison.
std::vector<int32_t> Walk(Ctl_VST_Plugin* vst)
{
    IGuiHostParameterIterator* it = nullptr;
    vst->CreateParameterIterator(0, it);
    std::vector<int32_t> handles;
    bool done = false;
    // IsDone writes its answer to done, and the comma then tests it. The test comes before the
    // first visit, so an empty range gives an empty list.
    for (it->First(); it->IsDone(done), !done; it->Next()) {
        IGuiHostParameter* p = nullptr;
        it->Current(p);
        int32_t handle = -1;
        if (p) p->GetHandle(handle);
        handles.push_back(handle);
    }
    // The iterator came from CreateParameterIterator with a reference for the caller, which is
    // given back here.
    it->Release();
    return handles;
}

TEST(VstHostedParameters, TheIteratorVisitsThePluginsParametersThenTheProgramParameters)
{
    Hosted main(hosted_probe::kMain);
    // The plug-in's parameters use their index as the handle, and the five program parameters
    // start at 10000.
    EXPECT_EQ(Walk(main.vst), (std::vector<int32_t>{0, 1, 2, 10000, 10001, 10002, 10003, 10004}));
    Hosted none(hosted_probe::kTank);
    EXPECT_EQ(Walk(none.vst), (std::vector<int32_t>{10000, 10001, 10002, 10003, 10004}));
}

TEST(VstHostedParameters, HandlesOutsideBothRangesGiveNoParameter)
{
    Hosted h(hosted_probe::kMain);
    // 3 is one past the probe's last index, and 9999 and 10005 lie just outside the program range
    // on either side.
    for (int32_t handle : {-1, -20, 3, 9999, 10005, 20000}) EXPECT_EQ(h.Parameter(handle), nullptr) << handle;
    for (int32_t handle : {0, 2, 10000, 10004}) {
        ASSERT_NE(h.Parameter(handle), nullptr) << handle;
        int32_t answer = -1;
        h.Parameter(handle)->GetHandle(answer);
        EXPECT_EQ(answer, handle);
    }
}

TEST(VstHostedParameters, FieldsOfThePluginsParameters)
{
    Hosted h(hosted_probe::kMain);
    int32_t size = 0;
    const std::vector<uint8_t> menu = h.Raw(0, FT_MENU_ITEMS, size);
    // "Edit...=1,Clear" has 15 characters of two bytes each.
    EXPECT_EQ(size, 30);
    ASSERT_EQ(menu.size(), 30u);
    EXPECT_EQ(h.Text(0, FT_MENU_ITEMS), u"Edit...=1,Clear");
    EXPECT_EQ(h.Text(0, FT_VALUE), u"0.500");
    EXPECT_EQ(h.Text(1, FT_SHORT_NAME), u"Level");
    struct FloatField {
        int32_t field;
        float value;
    };
    for (const FloatField f : {FloatField{FT_RANGE_MINIMUM, 0.0f}, FloatField{FT_RANGE_MAXIMUM, 1.0f},
                               FloatField{FT_DEFAULT, 0.5f}, FloatField{FT_NORMALIZED, 0.5f}}) {
        const std::vector<uint8_t> bytes = h.Raw(0, f.field, size);
        ASSERT_EQ(size, 4) << f.field;
        float v;
        std::memcpy(&v, bytes.data(), 4);
        EXPECT_EQ(v, f.value) << f.field;
    }
    // These fields are known but empty and answer 0, unlike the unknown field 17 below, which
    // answers -1.
    for (int32_t field : {FT_ENUM_LIST, FT_FILE_EXTENSION, FT_AUTOMATION_SYSEX}) {
        h.Raw(0, field, size);
        EXPECT_EQ(size, 0) << field;
    }
    h.Raw(0, FT_HOST_OWNED, size);
    EXPECT_EQ(size, 1);
    h.Raw(0, 17, size);
    EXPECT_EQ(size, -1);
    int32_t type = 0;
    h.Parameter(0)->GetFieldType(FT_VALUE, type);
    EXPECT_EQ(type, DT_TEXT);
    // Starts as true, so a call that leaves it untouched fails the check.
    bool flag = true;
    h.Parameter(0)->IsPrivate(flag);
    EXPECT_FALSE(flag);
    h.Parameter(2)->IsAutomatable(flag);
    EXPECT_FALSE(flag);  // the probe's third parameter cannot be automated
}

TEST(VstHostedParameters, SettingTheNormalizedValueTellsTheTextThenTheValue)
{
    Hosted h(hosted_probe::kMain);
    const float quarter = 0.25f;
    h.Parameter(0)->SetFieldRaw(FT_NORMALIZED, 0, &quarter, sizeof quarter);
    EXPECT_EQ(h.vst->Plugin().GetParameter(0), 0.25f);
    // One write gives two notices, so a client that shows both has the new text before the new
    // number.
    ASSERT_EQ(h.client.changes.size(), 2u);
    EXPECT_EQ(h.client.changes[0].field, FT_VALUE);
    EXPECT_EQ(h.client.changes[0].Text(), u"0.250");
    EXPECT_EQ(h.client.changes[1].field, FT_NORMALIZED);
    EXPECT_EQ(h.client.changes[1].Float(), 0.25f);
    // A block too small for a float changes nothing but is passed on.
    h.client.changes.clear();
    const uint8_t byte = 1;
    h.Parameter(0)->SetFieldRaw(FT_NORMALIZED, 0, &byte, 1);
    EXPECT_EQ(h.vst->Plugin().GetParameter(0), 0.25f);
    // Just the raw block is passed on; no text notice comes with it, since the value did not
    // change.
    EXPECT_EQ(h.client.changes.size(), 1u);
}

TEST(VstHostedParameters, AssignControllerRunsTheModalServiceAndClearForgetsIt)
{
    // Counts as cancelled, so the service itself assigns no controller and the test can do so
    // through the field.
    struct Recording final : DialogService {
        int AssignController(IGuiHost* host, IGuiHostParameter* parameter) override
        {
            calls.emplace_back(host, parameter);
            return vn::win::IDCANCEL;
        }
        std::vector<std::pair<IGuiHost*, IGuiHostParameter*>> calls;
    } dialogs;
    // The service is global and this one lives on the stack, so the previous one is kept and put
    // back at the end.
    DialogService* previous = SetDialogService(&dialogs);
    Hosted h(hosted_probe::kMain);
    const int32_t assign = 1, clear = 2, automation = MakeAutomationId(AT_CONTROL_CHANGE, 7);
    // 1 is the menu's "Edit..." entry.
    h.Parameter(1)->SetFieldRaw(FT_MENU_SELECTION, 0, &assign, sizeof assign);
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].first, static_cast<IGuiHost*>(h.vst));
    // Asking twice for the same handle gives the same object, so the pointers can be compared.
    EXPECT_EQ(dialogs.calls[0].second, h.Parameter(1));
    h.Parameter(1)->SetFieldRaw(FT_AUTOMATION, 0, &automation, sizeof automation);
    EXPECT_EQ(h.vst->HostedParameter(1)->GetController(), automation);
    int32_t size = 0;
    const std::vector<uint8_t> raw = h.Raw(1, FT_AUTOMATION, size);
    EXPECT_EQ(size, 4);
    h.Parameter(1)->SetFieldRaw(FT_MENU_SELECTION, 0, &clear, sizeof clear);
    EXPECT_EQ(h.vst->HostedParameter(1)->GetController(), -1);
    SetDialogService(previous);
}

TEST(VstHostedParameters, TheProgramParameters)
{
    Hosted h(hosted_probe::kMain);
    int32_t size = 0;
    h.Raw(10001, FT_VALUE, size);
    // "Init" is four characters of two bytes, again without a terminator.
    EXPECT_EQ(size, 8);
    EXPECT_EQ(h.Text(10001, FT_VALUE), u"Init");
    // A comma follows each name, the last one included.
    EXPECT_EQ(h.Text(10002, FT_VALUE), u"Init,Bright,Dark,");
    // Numbering starts at 1 with "Load Bank", which makes "Load Inst" 3, the value used at the end
    // of this test.
    EXPECT_EQ(h.Text(10004, FT_ENUM_LIST), u"Load Bank=1,Save Bank,Load Inst,Save Inst");
    EXPECT_EQ(h.Text(10003, FT_SHORT_NAME), u"MidiChannelIn");
    for (int32_t handle = 10000; handle <= 10004; ++handle) {
        bool isPrivate = false;
        h.Parameter(handle)->IsPrivate(isPrivate);
        EXPECT_TRUE(isPrivate) << handle;
    }

    // "Program" selects; the module tells the clients the new name.
    const int32_t two = 2;
    // Programs count from 0, so 2 is the third name in the list, "Dark".
    h.Parameter(10000)->SetFieldRaw(FT_VALUE, 0, &two, sizeof two);
    EXPECT_EQ(h.vst->GetProgram(), 2);
    bool told = false;
    // Other changes may come along, so the whole record is searched. The handle is tested first,
    // so a change of another parameter is not read as text.
    for (const FieldChange& c : h.client.changes) told |= c.handle == 10001 && c.Text() == u"Dark";
    EXPECT_TRUE(told);

    const std::u16string name = u"Deep";
    // The length is given in bytes, 8 for "Deep".
    h.Parameter(10001)->SetFieldRaw(FT_VALUE, 0, name.data(), static_cast<int32_t>(name.size() * 2));
    EXPECT_EQ(h.vst->GetProgramNameIndexed(2).str(), u"Deep");

    // "PatchCommands" 3 loads a program file: the dialog asks for an fxp.
    const int32_t loadProgram = 3;
    h.Parameter(10004)->SetFieldRaw(FT_VALUE, 0, &loadProgram, sizeof loadProgram);
    EXPECT_EQ(h.app.asked, (std::vector<std::string>{"open fxp"}));
}

TEST(VstHostedParameters, ThePluginsAutomationReachesTheClientsInTheIdleTurn)
{
    Hosted h(hosted_probe::kMain);
    LoadedVstPlugin& plugin = h.vst->Plugin();
    h.client.changes.clear();
    plugin.OnPluginCall(plugin.Effect(), audioMasterAutomate, 1, 0, nullptr, 0.75f);
    plugin.OnPluginCall(plugin.Effect(), audioMasterAutomate, 1, 0, nullptr, 0.5f);
    plugin.OnPluginCall(plugin.Effect(), audioMasterAutomate, 7, 0, nullptr, 0.5f);  // no such parameter
    // The call itself tells the clients nothing; the value waits for OnIdle, because a plug-in may
    // call from another thread.
    EXPECT_TRUE(h.client.changes.empty());
    // Two values were reported for parameter 1, but just the later one is delivered; index 7 was
    // dropped.
    h.vst->OnIdle();
    // The latest value, then the plug-in's text for it.
    ASSERT_EQ(h.client.changes.size(), 2u);
    EXPECT_EQ(h.client.changes[0].handle, 1);
    EXPECT_EQ(h.client.changes[0].field, FT_NORMALIZED);
    EXPECT_EQ(h.client.changes[0].Float(), 0.5f);
    EXPECT_EQ(h.client.changes[1].field, FT_VALUE);
    // The text comes from the plug-in, whose own value this direct call did not change, so it is
    // not "0.500".
    EXPECT_EQ(h.client.changes[1].Text(), u"0.000");
    h.client.changes.clear();
    // A second idle turn finds nothing waiting, so a change is not told twice.
    h.vst->OnIdle();
    EXPECT_TRUE(h.client.changes.empty());
}

TEST(VstHostedParameters, ADisplayUpdateRereadsTheNamesAndKeepsTheProgram)
{
    // The version-1 probe has no indexed names: reading them selects each
    // program in turn.
    Hosted h(hosted_probe::kVersion1);
    LoadedVstPlugin& plugin = h.vst->Plugin();
    // The probe starts at program 1, not 0, so a current program that was not restored after the
    // names are read would show.
    ASSERT_EQ(plugin.GetProgram(), 1);
    h.vst->SetProgramName(CString(u"Renamed"));
    plugin.OnPluginCall(plugin.Effect(), audioMasterUpdateDisplay, 0, 0, nullptr, 0.0f);
    // Removes the notices caused by the renaming, so that what follows comes from the idle turn.
    h.client.changes.clear();
    h.vst->OnIdle();
    EXPECT_EQ(plugin.GetProgram(), 1);
    EXPECT_EQ(h.vst->GetProgramNameIndexed(1).str(), u"Renamed");
    std::vector<int32_t> told;
    for (const FieldChange& c : h.client.changes)
        if (c.handle >= 10000) told.push_back(c.handle);
    // The name and the list of names are told once each. The program number, 10000, is not, since
    // the selection stays the same.
    EXPECT_EQ(told, (std::vector<int32_t>{10001, 10002}));
}

TEST(VstHostedParameters, CopiedProgramsAreNamedAfterTheCurrentOne)
{
    // The temporary program file goes beside the plug-in's library.
    vn::testkit::TempFolder folder;
    std::filesystem::copy_file(hosted_probe::Path(hosted_probe::kMain), folder / "probe.so");
    vn::testkit::ProjectBuilder b;
    auto* vst = dynamic_cast<Ctl_VST_Plugin*>(ModuleRegistry::Instance().CreateDocObject(CString(u"VST Plugin")));
    vst->LoadPlugin(CString::FromUtf8((folder / "probe.so").generic_string()));
    b.Root()->InsertChild(vst);
    vst->Attach(false);
    LoadedVstPlugin& plugin = vst->Plugin();
    plugin.SetProgram(0);
    // Gives program 0 a value the copies can be recognised by; 0.875 is exact in a float, so ==
    // works below.
    plugin.SetParameter(1, 0.875f);
    // The arguments are the first and the last program to be overwritten, both included.
    vst->CopyCurrentProgram(1, 2);
    // The copying must leave the program that was current selected.
    EXPECT_EQ(vst->GetProgram(), 0);
    EXPECT_EQ(vst->GetProgramNameIndexed(1).str(), u"(Copy 1) Init");
    EXPECT_EQ(vst->GetProgramNameIndexed(2).str(), u"(Copy 2) Init");
    for (int p : {1, 2}) {
        plugin.SetProgram(p);
        EXPECT_EQ(plugin.GetParameter(1), 0.875f) << p;
    }
    EXPECT_TRUE(std::filesystem::exists(folder / "vn.tmp"));
}

}  // namespace
