// The host core of second-generation GUIs: pins there and back, the host
// queries, interface ids, notifications, menu entries, capture, and both
// kinds of graphics interface.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "document/CContainer.h"
#include "document/CUG.h"
#include "document/CUG2.h"
#include "document/CVarnolaDocBase.h"
#include "document/DocumentApp.h"
#include "document/NotificationCodes.h"
#include "gui/ui_plugin3.h"
#include "gui/ui_plugin3_hwnd.h"
#include "gui/vnm_gui_placeholder.h"
#include "parameters/CPatchManager.h"
#include "parameters/PatchParameter.h"
#include "platform/mfc/CMemFile.h"
#include "testkit/MessageCapture.h"
#include "testkit/ProjectBuilder.h"
#include "tests/registry/MpFixture.h"

namespace {

using vn::testkit::ProjectBuilder;

// Asks for the interface by its id, as a GUI would, and gives null if the host doesn't serve it.
// The pointer belongs to the panel and must not be used after the panel is gone; it needs no
// Release, since the host does not count references.
vnmp::IMpUserInterfaceHost* UiHost(MpGuiHost& panel)
{
    void* host = nullptr;
    panel.GetUserInterfaceHost()->QueryInterface(&vnmp::IID_IMpUserInterfaceHost, &host);
    return static_cast<vnmp::IMpUserInterfaceHost*>(host);
}

// One registered module with its GUI. The constructor stops at the first thing it can't get and
// leaves the rest null, so each test must assert panel, and host where it uses it, before going
// on.
struct Rig {
    Rig()
    {
        type = mp_fixture::RegisteredType(u"MP Gain");
        module = type ? b.AddModule(b.Root(), CString(u"MP Gain"), CString(u"Gain")) : nullptr;
        // Drops what was logged while the module was made, so LastMade and the later checks see
        // the GUI's entries.
        log.Clear();
        if (!module) return;
        panel.reset(dynamic_cast<ui_plugin3*>(type->CreateGuiObject()));
        if (!panel) return;
        panel->SetModule(module);
        // Read right after the GUI is made. The number picks out this GUI's lines in the log, also
        // when a test makes others later.
        gui = log.LastMade();
        host = UiHost(*panel);
    }
    Module_Info3* type = nullptr;
    ProjectBuilder b;
    CUG* module = nullptr;
    mp_fixture::Log log;
    // Declared after the builder and the log, so it is destroyed before them: the GUI can still
    // reach its module and write its last entries.
    std::unique_ptr<ui_plugin3> panel;
    vnmp::IMpUserInterfaceHost* host = nullptr;
    int gui = 0;
};

// Follows a value both ways: from the GUI's pin to the patch parameter, and from the parameter
// back to the GUI.
TEST(MpGuiHost, StoredPinsGoThereAndBack)
{
    Rig r;
    ASSERT_TRUE(r.panel && r.host);
    r.panel->CreateGuiPins();
    // The pins must exist before they are bound. Binding also sends the stored value, which is why
    // the default 0.5 is in the log before anything has changed.
    r.panel->BindStoredGuiPins();
    int32_t count = 0;
    EXPECT_EQ(r.host->GetGuiPinCount(&count), 0);
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(r.log.Has("gui pin 0 voice 0 size 4 float 0.5", r.gui));  // the parameter's default

    const float three = 3.0f;
    EXPECT_EQ(r.host->PinTransmit(0, 4, &three, 0), 0);
    auto* parameter = dynamic_cast<PatchParameter_float*>(r.module->GetPatchManager()->FindParameter(r.module, 0));
    ASSERT_NE(parameter, nullptr);
    EXPECT_FLOAT_EQ(parameter->GetValue(), 3.0f);
    // The GUI that sent the value hears it back as well, since the parameter reports each change
    // to whoever is bound to it.
    EXPECT_TRUE(r.log.Has("gui pin 0 voice 0 size 4 float 3", r.gui));
    parameter->SetValue(4.0f);
    EXPECT_TRUE(r.log.Has("gui pin 0 voice 0 size 4 float 4", r.gui));
    // The type has two pins, 0 and 1, so index 3 is refused.
    EXPECT_EQ(r.host->PinTransmit(3, 4, &three, 0), -1);  // no such pin
}

TEST(MpGuiHost, HostQueriesAndInterfaceIds)
{
    Rig r;
    ASSERT_TRUE(r.panel && r.host);
    // Filled with a marker so that writes past the limit show. The limit of 4 includes the
    // terminator: three letters and a zero land in 0 to 3, and index 4 keeps its mark.
    char16_t text[8] = {u'?', u'?', u'?', u'?', u'?'};
    EXPECT_EQ(r.host->GetHostId(4, text), 0);
    EXPECT_EQ(std::u16string(text), u"Var");
    EXPECT_EQ(text[4], u'?');  // nothing beyond the given characters
    int32_t value = 0;
    EXPECT_EQ(r.host->GetHostVersion(&value), 0);
    EXPECT_EQ(value, 119120);
    // Set to something other than 0, so the 0 expected next must have been written by the call.
    value = 5;
    EXPECT_EQ(r.host->QueryAfterHostVersion(&value), 0);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(r.host->HookAfterSendMessage(1, 2), 0);
    EXPECT_EQ(r.host->GetHandle(&value), 0);
    EXPECT_EQ(value, r.module->GetHandle());
    char16_t path[32];
    EXPECT_EQ(r.host->ResolveFilename(u"/abs/file.wav", 32, path), 0);
    EXPECT_EQ(std::u16string(path), u"/abs/file.wav");
    // Without an application behind the document there is no file.
    vnmp::IProtectedFile* file = reinterpret_cast<vnmp::IProtectedFile*>(&value);
    EXPECT_EQ(r.host->OpenProtectedFile(u"notes.txt", &file), -1);
    EXPECT_EQ(file, nullptr);
    // Sent nowhere without an engine, and still done.
    EXPECT_EQ(r.host->SendMessageToAudio(1, 1, "x"), 0);

    struct Case {
        const vnmp::MpGuid* iid;
        bool served;
    };
    // This GUI is of the composited kind, so it serves that graphics host and not the window one.
    // An id that isn't served gives -2 and a null pointer.
    const Case cases[] = {{&vnmp::IID_IMpUnknown, true},
                          {&vnmp::IID_IMpUserInterfaceHost, true},
                          {&vnmp::IID_COMPOSITED_GRAPHICS_HOST, true},
                          {&vnmp::IID_WINDOW_GRAPHICS_HOST, false},
                          {&vnmp::IID_IMpHost, false},
                          {&vnmp::IID_MP_FACTORY, false}};
    for (const Case& c : cases) {
        // Starts non-null, so the check also shows that a refused query clears the pointer.
        void* found = &value;
        EXPECT_EQ(r.host->QueryInterface(c.iid, &found), c.served ? 0 : -2) << GuidToString(*c.iid).ToUtf8();
        EXPECT_EQ(found != nullptr, c.served);
    }
    // References are not counted: the host lives exactly as long as its panel, whatever a GUI adds
    // or releases.
    EXPECT_EQ(r.host->AddRef(), 0);
    EXPECT_EQ(r.host->Release(), 0);
}

TEST(MpGuiHost, OnlyItsOwnModulesDataReachesTheGui)
{
    Rig r;
    ASSERT_TRUE(r.panel);
    CUG* other = r.b.AddModule(r.b.Root(), CString(u"MP Gain"), CString(u"Other"));
    ASSERT_NE(other, nullptr);
    SdkDataBlock block;
    // The bytes stay with the literal and the size leaves out its terminator, so the block is just
    // the two letters.
    block.id = 4;
    block.size = 2;
    block.bytes = reinterpret_cast<const uint8_t*>("ok");
    // Two near misses: the right kind of notification from the wrong module, then the right module
    // with the wrong kind. Neither may reach the GUI.
    r.panel->OnNotify(other, NOTIFY_SDK_DATA, &block);
    r.panel->OnNotify(r.module, NOTIFY_TEXT, &block);
    EXPECT_TRUE(r.log.Starting("gui from audio", r.gui).empty());
    // Goes through the module's own listeners this time, which shows that SetModule made the panel
    // one of them.
    r.module->Notify(NOTIFY_SDK_DATA, &block);
    EXPECT_TRUE(r.log.Has("gui from audio 4 size 2 ok", r.gui));
}

TEST(MpGuiHost, MenuEntriesComeBackAsTheGuisOwnIdsForBothKinds)
{
    for (const char* api : {"composited", "HWND"}) {
        SCOPED_TRACE(api);
        mp_fixture::Log log;
        StartUpGlobals();
        // The same library is described twice with a different graphicsApi, and that attribute
        // alone decides which panel class is made.
        auto types = ReadModuleDescriptions(CString::FromUtf8(mp_fixture::LibraryPath("vn_mp_fixture.vnm").string()),
                                            std::string("<Module id=\"MP Gain\" graphicsApi=\"") + api +
                                                "\"><GUI><Pin id=\"0\"/></GUI></Module>")
                         .types;
        ASSERT_EQ(types.size(), 1u);
        log.Clear();
        std::unique_ptr<CObject> object(types[0]->CreateGuiObject());
        // MpGuiHost is the base that both panel classes share, so the rest of the test runs
        // unchanged for either.
        auto* panel = dynamic_cast<MpGuiHost*>(object.get());
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(dynamic_cast<ui_plugin3_hwnd*>(object.get()) != nullptr, std::string(api) == "HWND");
        const int gui = log.LastMade();
        vnmp::IMpUserInterfaceHost* host = UiHost(*panel);
        EXPECT_EQ(host->AddContextMenuItem(u"Outside", 1), -1);  // no menu is being built
        std::vector<MpMenuItem> items;
        // Items are accepted only while this call runs. The GUI adds its entries through the host
        // during it, and the same call a few lines above was refused.
        panel->AddGuiMenuItems(items);
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].text, u"Reset");
        // The GUI's own id 5 is moved up by 41301 so that it can't collide with other commands.
        // OnGuiMenuCommand takes the offset off again: 41306 becomes 5.
        EXPECT_EQ(items[0].command, 41301 + 5);
        EXPECT_TRUE(panel->OnGuiMenuCommand(items[0].command));
        EXPECT_TRUE(log.Has("gui menu 5", gui));
        // One below the first command. The next check tries the upper side: 42300 would be id 999,
        // which is already out of range.
        EXPECT_FALSE(panel->OnGuiMenuCommand(41300));
        EXPECT_FALSE(panel->OnGuiMenuCommand(42300));
        panel->OpenGui();
        EXPECT_TRUE(log.Has("gui open", gui));
        // The fixture offers composited graphics only.
        const vnmp::MpSize size = panel->MeasureGui(500, 500);
        EXPECT_EQ(size.width, std::string(api) == "HWND" ? 0 : 40);
        // Deletes the GUI, so panel and host are dangling from here on; the check that follows
        // uses only the number kept in gui.
        object.reset();
        EXPECT_TRUE(log.Has("gui released", gui));
    }
}

TEST(MpGuiHost, ATypeWithGraphicsButNoPanelClassOrLibraryGetsThePlaceholder)
{
    StartUpGlobals();
    struct Row {
        const char* library;
        const char* module;
        bool placeholder;
    };
    // Must outlive the rows, which point into its characters.
    const std::string fixture = mp_fixture::LibraryPath("vn_mp_fixture.vnm").string();
    const Row rows[] = {
        {"", "<Module id=\"MP Nothing\" graphicsApi=\"composited\"/>", true},
        {"", "<Module id=\"MP Nothing\" graphicsApi=\"HWND\"/>", true},
        {"", "<Module id=\"MP Nothing\" graphicsApi=\"none\"/>", false},
        {"", "<Module id=\"MP Nothing\"/>", false},
        // A library without a panel class in the description: no face at all.
        {fixture.c_str(), "<Module id=\"MP Gain\" graphicsApi=\"composited\"/>", false},
    };
    // With no library, either kind of graphics gives the placeholder, while "none" or no
    // graphicsApi gives no object. With a library the missing panel class is not papered over: the
    // result is null.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.module);
        auto types = ReadModuleDescriptions(CString::FromUtf8(row.library), row.module).types;
        ASSERT_EQ(types.size(), 1u);
        std::unique_ptr<CObject> object(types[0]->CreateGuiObject());
        EXPECT_EQ(dynamic_cast<vnm_gui_placeholder*>(object.get()) != nullptr, row.placeholder);
        if (!row.placeholder) EXPECT_EQ(object, nullptr);
    }
}

TEST(MpGuiHost, CaptureBelongsToTheObjectThatTookIt)
{
    Rig r;
    ASSERT_TRUE(r.panel);
    CUG* other = r.b.AddModule(r.b.Root(), CString(u"MP Gain"), CString(u"Other"));
    std::unique_ptr<ui_plugin3> sibling(dynamic_cast<ui_plugin3*>(r.type->CreateGuiObject()));
    ASSERT_TRUE(other && sibling);
    // Asks each panel for its own graphics host, so that two GUIs of one type can be compared.
    const auto graphics = [](ui_plugin3& panel) {
        void* found = nullptr;
        panel.GetUserInterfaceHost()->QueryInterface(&vnmp::IID_COMPOSITED_GRAPHICS_HOST, &found);
        return static_cast<vnmp::IVnGraphicsHostComposited*>(found);
    };
    vnmp::IVnGraphicsHostComposited* mine = graphics(*r.panel);
    vnmp::IVnGraphicsHostComposited* theirs = graphics(*sibling);
    ASSERT_TRUE(mine && theirs);
    EXPECT_EQ(mine->SetCapture(), 0);
    // Neither 0 nor 1, so a call that wrote nothing would show.
    int32_t held = -1;
    EXPECT_EQ(mine->GetCapture(&held), 0);
    EXPECT_EQ(held, 1);
    // The sibling gets 0 while the first GUI holds the capture: the question is whether this
    // object has it, not whether anyone has.
    EXPECT_EQ(theirs->GetCapture(&held), 0);
    EXPECT_EQ(held, 0);
    EXPECT_EQ(mine->ReleaseCapture(), 0);
    EXPECT_EQ(mine->GetCapture(&held), 0);
    EXPECT_EQ(held, 0);
    vnmp::MpPoint point{3, 4};
    // No view has been set for the panel, yet mapping a point and invalidating still report
    // success, so a GUI may call them early.
    EXPECT_EQ(mine->MapPoint(&point), 0);
    EXPECT_EQ(mine->InvalidateRect(nullptr), 0);
    vnmp::MpFontInfo info{};
    intptr_t font = 1;
    EXPECT_EQ(mine->GetFontInfo(u"Normal", &info, &font), -1);  // no skin without a panel
    EXPECT_EQ(font, 0);
    EXPECT_EQ(mine->GetFontInfo(nullptr, &info, &font), -1);
}

// The application's file lookup and names behind a document.
TEST(MpGuiHost, ProtectedFilesComeThroughTheApplication)
{
    // Stands in for the application. It knows one file, "notes.txt", and puts "/app/" before each
    // name it resolves.
    struct FileApp final : DocumentApp {
        void AddEmbeddedFiles(CObList&) override {}
        void AddIdleClient(IdleClient*) override {}
        void RemoveIdleClient(IdleClient*) override {}
        int BrowseForFile(bool, const CString&, CString&) override { return 2; }
        CString ResolveFilename(const CString& name, const CString&) override { return CString(u"/app/") + name; }
        std::unique_ptr<CFile> OpenReadFile(const CString& name, const CString&) override
        {
            if (name != u"notes.txt") return nullptr;
            // The memory file reads from the vector in place, so app must live longer than the
            // files opened from it.
            return std::make_unique<CMemFile>(bytes.data(), static_cast<unsigned>(bytes.size()));
        }
        std::vector<uint8_t> bytes{'n', 'o', 't', 'e'};
    } app;
    Module_Info3* type = mp_fixture::RegisteredType(u"MP Gain");
    ASSERT_NE(type, nullptr);
    // Declared after app and before the panel, so the panel goes first, then the document, and the
    // application last.
    CVarnolaDocBase document(&app);
    document.OnNewDocument();
    CUG* module = type->CreateDocObject();
    // The builder has no application behind it, so the module is placed by hand: into the root
    // container first, and attached after that.
    document.GetRootContainer()->InsertChild(module);
    module->Attach(false);
    std::unique_ptr<ui_plugin3> panel(dynamic_cast<ui_plugin3*>(type->CreateGuiObject()));
    ASSERT_NE(panel, nullptr);
    panel->SetModule(module);
    vnmp::IMpUserInterfaceHost* host = UiHost(*panel);
    vnmp::IProtectedFile* file = nullptr;
    ASSERT_EQ(host->OpenProtectedFile(u"notes.txt", &file), 0);
    ASSERT_NE(file, nullptr);
    int32_t size = 0;
    file->GetSize(&size);
    EXPECT_EQ(size, 4);
    // All zeros, so the four bytes read below are followed by a terminator and can be compared as
    // a string.
    char text[8] = {};
    EXPECT_EQ(file->Read(text, 4), 0);
    EXPECT_EQ(std::string(text), "note");
    // All four bytes are used up, so asking for one more fails instead of giving a short read.
    EXPECT_EQ(file->Read(text, 1), -1);
    // Closed before the next call overwrites the pointer, which is the only one the test has.
    file->Close();
    EXPECT_EQ(host->OpenProtectedFile(u"none.txt", &file), -1);
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(host->OpenProtectedFile(nullptr, &file), -1);
    // File names follow the application's rule.
    char16_t path[32];
    // Unlike the absolute path in the test above, a bare name takes the application's prefix.
    EXPECT_EQ(host->ResolveFilename(u"a.txt", 32, path), 0);
    EXPECT_EQ(std::u16string(path), u"/app/a.txt");
}

}  // namespace
