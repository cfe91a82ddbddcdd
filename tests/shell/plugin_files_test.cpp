// The plug-in's folders, name resolution, and the files a project carries.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/mfc/CFile.h"
#include "registry/imbedded_file.h"
#include "shell/PluginFiles.h"
#include "testkit/TempFolder.h"

namespace {

// Checks how file names resolve against a data folder, which embedded files are written to disk
// and which stay in memory, and when the application takes files over. The first three tests call
// the name functions and an EmbeddedFiles object directly, on temporary folders where the disk is
// involved; the last three go through a plug-in instance made with MakePlugin. Entries are built
// in memory by File, and Listing shows what really reached the disk. The module registry is shared
// by the whole process, so what an earlier instance did to it is visible to later ones.
std::unique_ptr<imbedded_file> File(const char16_t* name, std::vector<uint8_t> bytes)
{
    return std::make_unique<imbedded_file>(CString(name), std::move(bytes));
}

// Paths come back relative to the root with forward slashes, and folders are entries too.
// Directory iteration has no defined order, so the names are sorted before they are compared.
std::vector<std::string> Listing(const std::filesystem::path& root)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root))
        names.push_back(std::filesystem::relative(e.path(), root).generic_string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST(PluginFiles, DataFolderAndNameResolution)
{
    // The library's extension gives way to a slash, so the data folder sits beside the library
    // under the same name.
    EXPECT_EQ(DataFolderFor("/plugins/Synth.so"), u"/plugins/Synth/");
    const CString data(u"/plugins/Synth/");
    struct Case {
        const char16_t* name;
        const char16_t* extension;
        const char16_t* resolved;
    };
    // A relative name gets the folder in front and the extension only if it has none. Drive and
    // slash paths come back unchanged. With an empty extension even the folder is left off: "kick"
    // stays "kick". Backslashes and letter case survive.
    const Case cases[] = {
        {u"kick", u"wav", u"/plugins/Synth/kick.wav"},
        {u"C:\\x\\kick.wav", u"wav", u"C:\\x\\kick.wav"},
        {u"/samples/kick.wav", u"wav", u"/samples/kick.wav"},
        {u"kick", u"", u"kick"},
        {u"Samples\\Kick.WAV", u"wav", u"/plugins/Synth/Samples\\Kick.WAV"},
        {u"", u"wav", u"/plugins/Synth/.wav"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolveFilename(c.name, c.extension, data), c.resolved) << CString(c.name).ToUtf8();
}

TEST(PluginFiles, StoredNamesNeverLeaveTheDataFolder)
{
    struct Case {
        const char16_t* stored;
        const char16_t* bare;
    };
    // Both slash kinds separate, and only the part after the last one is kept:
    // "../x/../../evil.so" gives "evil.so". When that part is empty, "." or "..", the result is
    // empty, which means there is no usable name.
    const Case cases[] = {{u"..\\..\\evil.vnm", u"evil.vnm"},
                          {u"../x/../../evil.so", u"evil.so"},
                          {u"/etc/passwd", u"passwd"},
                          {u"C:\\mods\\a.dll", u"a.dll"},
                          {u"..", u""},
                          {u".", u""},
                          {u"mods/", u""},
                          {u"", u""}};
    for (const Case& c : cases) EXPECT_EQ(SafeBareName(c.stored), c.bare) << CString(c.stored).ToUtf8();

    vn::testkit::TempFolder tmp;
    // The data folder lies two levels below the temporary root, so a name climbing with "..\..\"
    // would still land inside the root and show up in the listing. The folder is not created here;
    // Add has to do it.
    const std::filesystem::path data = tmp.Path() / "plugin" / "data";
    EmbeddedFiles files(CString::FromUtf8(data.generic_string() + "/"));
    std::vector<std::unique_ptr<imbedded_file>> list;
    list.push_back(File(u"..\\..\\evil.vnm", {1, 2, 3}));
    list.push_back(File(u"mods/..", {4}));
    list.push_back(File(u"Samples\\Kick.WAV", {5, 6}));
    list.push_back(File(u"lib\\good.vnm", {7}));
    std::vector<CString> refused;
    // With true, modules may be written: the two .vnm entries go to disk under their bare names,
    // while the .wav is kept in memory.
    const std::vector<CString> written = files.Add(std::move(list), true, &refused);
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(Listing(tmp.Path()),
              (std::vector<std::string>{"plugin", "plugin/data", "plugin/data/evil.vnm", "plugin/data/good.vnm"}));
    ASSERT_EQ(refused.size(), 1u);
    // A refused entry is reported by its stored name, since its bare name is empty and would tell
    // the user nothing.
    EXPECT_EQ(refused[0], u"mods/..");
    EXPECT_EQ(files.InMemoryCount(), 1u);  // the sample stays in memory
}

TEST(PluginFiles, EmbeddedSamplesOpenByBareNameAndOnlyTheFirstLoadCounts)
{
    vn::testkit::TempFolder tmp;
    const std::filesystem::path data = tmp.Path() / "data";
    std::filesystem::create_directories(data);
    {
        // The stream is a temporary that closes at the end of the statement, so the bytes are on
        // disk before the file is opened below.
        std::ofstream(data / "disk.wav", std::ios::binary) << "DISK";
    }
    EmbeddedFiles files(CString::FromUtf8(data.generic_string() + "/"));
    std::vector<std::unique_ptr<imbedded_file>> list;
    list.push_back(File(u"Samples\\Kick.WAV", {'K', 'I', 'C', 'K'}));
    // Same name as the file on disk but other bytes, so the content read back tells which source
    // was used.
    list.push_back(File(u"disk.wav", {'M', 'E', 'M'}));
    list.push_back(File(u"module.vnm", {9}));
    files.Add(std::move(list), false);
    EXPECT_EQ(files.InMemoryCount(), 3u);  // no module is written once the registry is set up

    auto read = [](CFile* f) {
        std::string s(static_cast<size_t>(f->GetLength()), '\0');
        f->Read(s.data(), static_cast<unsigned>(s.size()));
        return s;
    };
    // "kick" finds "Samples\Kick.WAV": the missing extension is filled in, the stored folder is
    // dropped and letter case does not matter.
    auto kick = files.OpenFile(CString(u"kick"), CString(u"wav"), CFile::modeRead);
    ASSERT_TRUE(kick);
    EXPECT_EQ(read(kick.get()), "KICK");
    auto disk = files.OpenFile(CString(u"disk.wav"), CString(u"wav"), CFile::modeRead);
    ASSERT_TRUE(disk);
    EXPECT_EQ(read(disk.get()), "DISK");  // the disk wins
    EXPECT_EQ(files.OpenFile(CString(u"snare"), CString(u"wav"), CFile::modeRead), nullptr);

    std::vector<std::unique_ptr<imbedded_file>> second;
    second.push_back(File(u"other.wav", {1}));
    // The first Add settles the set. This later one is ignored, so the count stays at 3 and
    // other.wav cannot be opened.
    files.Add(std::move(second), false);
    EXPECT_EQ(files.InMemoryCount(), 3u);
    EXPECT_EQ(files.OpenFile(CString(u"other.wav"), CString(), CFile::modeRead), nullptr);
}

#include "platform/mfc/CObList.h"
#include "tests/shell/PluginRig.h"

TEST(PluginFiles, DocumentReaderHandsEmbeddedFilesToTheApplicationOnce)
{
    using namespace shell_test;
    RecordingHost host;
    ScopedProject project(TestProject());
    auto p = MakePlugin();
    ASSERT_TRUE(p);
    CVarnolaAppVST& app = p->Object().GetApp();
    CObList first;
    first.AddTail(new imbedded_file(CString(u"Samples/Loop.wav"), {'L', 'O', 'O', 'P'}));
    app.AddEmbeddedFiles(first);
    // An emptied list is the sign that ownership moved to the application. A list that still holds
    // its entries remains the caller's to delete, as CObList does not delete what its pointers
    // refer to.
    EXPECT_TRUE(first.IsEmpty());  // taken over
    CObList second;
    auto* later = new imbedded_file(CString(u"other.wav"), {1});
    second.AddTail(later);
    app.AddEmbeddedFiles(second);
    ASSERT_EQ(second.GetCount(), 1);  // left for the reader to delete
    delete second.RemoveHead();
    auto loop = app.OpenFile(CString(u"LOOP"), CString(u"wav"), CFile::modeRead);
    ASSERT_TRUE(loop);
    EXPECT_EQ(loop->GetLength(), 4u);
    EXPECT_EQ(app.OpenFile(CString(u"other"), CString(u"wav"), CFile::modeRead), nullptr);
}

#include "registry/ModuleRegistry.h"

TEST(PluginFiles, TheFirstInstanceMarksTheRegistrySoLaterOnesWriteNoEmbeddedFiles)
{
    // ctest runs each test in a process of its own, where nothing was
    // opened before.
    using namespace shell_test;
    // The mark cannot be observed being set if an earlier test in the same process already set it,
    // so the test skips instead of failing.
    if (ModuleRegistry::Instance().IsInitialised()) GTEST_SKIP() << "an instance was made before in this process";
    RecordingHost host;
    ScopedProject project(TestProject());
    auto first = MakePlugin();
    ASSERT_TRUE(first);
    // What later instances test before they write (EmbeddedFiles::Add).
    EXPECT_TRUE(ModuleRegistry::Instance().IsInitialised());
    EXPECT_FALSE(ModuleRegistry::Instance().FileTypes().empty());
    auto second = MakePlugin();
    EXPECT_TRUE(second);
}

TEST(PluginFiles, EveryFileTypeStartsItsDialogsInTheDataFolder)
{
    using namespace shell_test;
    RecordingHost host;
    ScopedProject project(TestProject());
    auto p = MakePlugin();
    ASSERT_TRUE(p);
    const CString data = GetPluginDataFolder();
    // If both folders were equal, the comparisons below could not tell the data folder from the
    // plug-in's own.
    ASSERT_NE(data, GetPluginFolder());
    ModuleRegistry& registry = ModuleRegistry::Instance();
    // The exact count makes this test fail when a file type is added or dropped, so it has to
    // change together with the registry.
    ASSERT_EQ(registry.FileTypes().size(), 11u);
    for (const FileTypeRecord& type : registry.FileTypes())
        EXPECT_EQ(type.folder, data) << type.extension.ToUtf8() << " " << type.description.ToUtf8();
    // A type met later starts where the first one does.
    EXPECT_EQ(registry.FindOrAddFileType(CString(u"txt"))->folder, data);
}
