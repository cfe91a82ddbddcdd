// The application's file dialog: what it asks the modal services for (the
// filter, the start folder), and how a choice comes back (relative to the
// data folder, the type's last-used folder).
#include <gtest/gtest.h>

#include <optional>

#include "platform/win/MessageBox.h"
#include "platform/wnd/ModalServices.h"
#include "registry/ModuleRegistry.h"
#include "shell/BrowseForFile.h"
#include "testkit/MessageCapture.h"

namespace {

using vn::wnd::FileDialogRequest;
using vn::wnd::FileDialogResult;
using vn::wnd::Headless;
using Filters = std::vector<std::pair<std::u16string, std::u16string>>;

const CString kData(u"/plugins/Synth/");

// Scripted answers for one test; the headless services start clean.
struct ScriptedDialog {
    ScriptedDialog() { Headless().Reset(); }
    ~ScriptedDialog() { Headless().Reset(); }
    void Answer(std::optional<std::u16string> path, std::u16string error = {})
    {
        Headless().fileScript = [path, error](const FileDialogRequest&) { return FileDialogResult{path, error}; };
    }
    const std::vector<FileDialogRequest>& Requests() const { return Headless().fileRequests; }
};

}  // namespace

TEST(FileBrowser, RequestNamesTheTypeAndStartsBesideTheProposal)
{
    const Filters all{{u"All Files (*.*)", u"*"}};
    struct Case {
        const char16_t* extension;
        const char16_t* description;
        const char16_t* lastFolder;
        const char16_t* fileName;
        std::u16string initialPath;
        Filters filters;
    };
    const Case cases[] = {
        // Without a proposal: the folder last chosen for the type.
        {u"fxb", u"VST Bank", u"/home/me/banks/", u"", u"/home/me/banks/", {{u"VST Bank (*.fxb)", u"*.fxb"}, all[0]}},
        // A bare or relative name lies in the data folder, either separator.
        {u"fxp",
         u"VST Inst",
         u"/x/",
         u"VN Level - Half",
         u"/plugins/Synth/VN Level - Half",
         {{u"VST Inst (*.fxp)", u"*.fxp"}, all[0]}},
        {u"wav",
         u"Wave Files",
         u"/x/",
         u"samples\\kick.wav",
         u"/plugins/Synth/samples/kick.wav",
         {{u"Wave Files (*.wav)", u"*.wav"}, all[0]}},
        {u"wav",
         u"Wave Files",
         u"/x/",
         u"/home/me/kick.wav",
         u"/home/me/kick.wav",
         {{u"Wave Files (*.wav)", u"*.wav"}, all[0]}},
        // Images start in the default skin and offer PNG beside BMP.
        {u"bmp",
         u"Image Files",
         u"/x/",
         u"knob.bmp",
         u"/plugins/Synth/skins/default/knob.bmp",
         {{u"Image Files (*.bmp,*.png)", u"*.bmp;*.png"}, all[0]}},
        {u"", u"", u"/x/", u"notes", u"/plugins/Synth/notes", all},
    };
    for (const Case& c : cases) {
        const FileTypeRecord type{CString(c.extension), CString(c.description), CString(c.lastFolder)};
        const FileDialogRequest save = FileDialogRequestFor(false, type, CString(c.fileName), kData);
        EXPECT_FALSE(save.open);
        EXPECT_EQ(save.initialPath, c.initialPath) << CString(c.fileName).ToUtf8();
        EXPECT_EQ(save.filters, c.filters) << CString(c.extension).ToUtf8();
        EXPECT_EQ(save.defaultExtension, std::u16string(c.extension));
        EXPECT_TRUE(FileDialogRequestFor(true, type, CString(c.fileName), kData).open);
    }
}

TEST(FileBrowser, AChoiceInsideTheDataFolderComesBackRelativeToIt)
{
    struct Case {
        const char16_t* path;
        const char16_t* extension;
        const char16_t* name;
        const char16_t* folder;
    };
    const Case cases[] = {
        {u"/plugins/Synth/Lead.fxp", u"fxp", u"Lead.fxp", u"/plugins/Synth/"},
        {u"/plugins/Synth/banks/All.fxb", u"fxb", u"banks/All.fxb", u"/plugins/Synth/banks/"},
        {u"/plugins/Synth//All.fxb", u"fxb", u"All.fxb", u"/plugins/Synth//"},
        // Images are looked up by their bare name.
        {u"/plugins/Synth/skins/dark/knob.bmp", u"bmp", u"knob.bmp", u"/plugins/Synth/skins/dark/"},
        // Outside it the path stays whole, also for a folder that only
        // differs in case (names here are case-sensitive).
        {u"/home/me/Lead.fxp", u"fxp", u"/home/me/Lead.fxp", u"/home/me/"},
        {u"/plugins/synth/Lead.fxp", u"fxp", u"/plugins/synth/Lead.fxp", u"/plugins/synth/"},
        {u"/home/me/knob.bmp", u"bmp", u"/home/me/knob.bmp", u"/home/me/"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChosenFileName(CString(c.path), CString(c.extension), kData), CString(c.name))
            << CString(c.path).ToUtf8();
        EXPECT_EQ(FolderOf(CString(c.path)), CString(c.folder)) << CString(c.path).ToUtf8();
    }
}

TEST(FileBrowser, TheDialogsAnswerDecidesNameAndLastFolder)
{
    // An extension of its own: the registry's record is the test's alone.
    const CString extension(u"vnbrowse");
    FileTypeRecord* type = ModuleRegistry::Instance().FindOrAddFileType(extension);
    type->folder = CString(u"/start/");
    ScriptedDialog dialog;
    vn::testkit::MessageCapture messages;

    // Cancelled: nothing changes.
    CString name(u"proposal");
    EXPECT_EQ(BrowseForFile(true, extension, name, kData, nullptr), vn::win::IDCANCEL);
    EXPECT_EQ(name, CString(u"proposal"));
    EXPECT_EQ(ModuleRegistry::Instance().FindOrAddFileType(extension)->folder, CString(u"/start/"));

    // Chosen: the name, and the folder offered the next time.
    dialog.Answer(u"/home/me/songs/a.vnbrowse");
    name = CString();
    EXPECT_EQ(BrowseForFile(false, extension, name, kData, nullptr), vn::win::IDOK);
    EXPECT_EQ(name, CString(u"/home/me/songs/a.vnbrowse"));
    name = CString();
    EXPECT_EQ(BrowseForFile(true, extension, name, kData, nullptr), vn::win::IDOK);
    ASSERT_EQ(dialog.Requests().size(), 3u);
    EXPECT_EQ(dialog.Requests()[1].initialPath, u"/start/");
    EXPECT_FALSE(dialog.Requests()[1].open);
    EXPECT_EQ(dialog.Requests()[2].initialPath, u"/home/me/songs/");
    EXPECT_TRUE(dialog.Requests()[2].open);
    EXPECT_EQ(messages.Count(), 0u);

    // A dialog that cannot be shown says why and chooses nothing.
    dialog.Answer(std::nullopt, u"No file dialog program was found: install zenity or kdialog.");
    name = CString(u"kept");
    EXPECT_EQ(BrowseForFile(true, extension, name, kData, nullptr), vn::win::IDCANCEL);
    EXPECT_EQ(name, CString(u"kept"));
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_NE(messages.Last().text.find(u"zenity"), std::u16string::npos);
    EXPECT_EQ(ModuleRegistry::Instance().FindOrAddFileType(extension)->folder, CString(u"/home/me/songs/"));
}
