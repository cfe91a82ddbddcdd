// Program (fxp) and bank (fxb) files written and read by a module with
// programs, through real files.

#include "document/CUG_with_patches.h"

#include "platform/win/Files.h"
#include "testkit/MessageCapture.h"
#include "testkit/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

constexpr int32_t kModuleId = 0x54737431;  // "Tst1"

// A module with programs whose chunk is a fixed byte block.
class ProgramModule : public CUG_with_patches {
public:
    // Read from a field so that a test can save under one id and load under another.
    int32_t GetUniqueId() override { return id; }
    int32_t GetVersion() override { return 3; }
    int GetProgram() override { return 2; }
    CString GetProgramName() override { return programName; }
    void SetProgramName(const CString& name) override
    {
        programName = name;
        // Counted because the name alone can't show whether a load set it: every instance starts
        // with the same one.
        ++nameSets;
    }
    CString GetProgramNameIndexed(int index) override
    {
        CString name;
        name.Format(u"P%d", index);
        return name;
    }
    int GetNumPrograms() override { return 4; }
    // Hands out the module's own storage, so the pointer holds only until chunk is changed. The
    // size returned is 0 for an empty chunk, which is how a test makes the module refuse a save.
    int GetChunk(void** data, bool program) override
    {
        lastChunkWasProgram = program;
        *data = chunk.data();
        return static_cast<int>(chunk.size());
    }
    int SetChunk(const void* data, int size, bool program) override
    {
        const auto* bytes = static_cast<const uint8_t*>(data);
        // Copied, so the test can compare the bytes after the load has returned.
        received.assign(bytes, bytes + size);
        receivedProgram = program;
        ++chunkSets;
        return 1;
    }
    void OnProgramsChanged() override { ++programsChanged; }

    int32_t id = kModuleId;
    CString programName = u"Warm Pad";
    // Five bytes, hence the size word 00 00 00 05 in the golden files.
    std::vector<uint8_t> chunk{0xDE, 0xAD, 0xBE, 0xEF, 0x01};
    std::vector<uint8_t> received;
    bool receivedProgram = false;
    bool lastChunkWasProgram = false;
    int nameSets = 0;
    int chunkSets = 0;
    int programsChanged = 0;
};

// A file that can't be read gives an empty vector, the same as an empty file. Tests that index the
// result check its size first, and a test for absence has to use FileExists.
std::vector<uint8_t> ReadFile(const std::filesystem::path& path)
{
    return vn::win::ReadWholeFile(path).value_or(std::vector<uint8_t>{});
}

// A failed ASSERT leaves only this function, not the test that called it. It also requires the
// function to return void.
void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    ASSERT_TRUE(vn::win::WriteWholeFile(path, bytes));
}

CString Name(const std::filesystem::path& path)
{
    return CString(path.string());
}

std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

TEST(ProgramFiles, ProgramFileGoldenBytes)
{
    vn::testkit::TempFolder folder;
    ProgramModule module;
    module.SaveFxFile(true, Name(folder / "a.fxp"));
    // Words are stored with the high byte first. The byte size stays zero, and loading a saved
    // file back works all the same.
    std::vector<uint8_t> expected = {
        0x43, 0x63, 0x6E, 0x4B,  // CcnK
        0x00, 0x00, 0x00, 0x00,  // byte size
        0x46, 0x50, 0x43, 0x68,  // FPCh
        0x00, 0x00, 0x00, 0x01,  // format version
        0x54, 0x73, 0x74, 0x31,  // plug-in id
        0x00, 0x00, 0x00, 0x03,  // plug-in version
        0x00, 0x00, 0x00, 0x01,  // one program
        'W',  'a',  'r',  'm',  ' ', 'P', 'a', 'd',
    };
    // The 28 header bytes and the 8 of "Warm Pad" make 36; zeros fill the name field up to 56. The
    // size word and five data bytes then bring the file to 65 bytes.
    expected.resize(56, 0);
    expected = Concat(expected, {0x00, 0x00, 0x00, 0x05, 0xDE, 0xAD, 0xBE, 0xEF, 0x01});
    EXPECT_EQ(ReadFile(folder / "a.fxp"), expected);
    EXPECT_TRUE(module.lastChunkWasProgram);
}

TEST(ProgramFiles, BankFileGoldenBytes)
{
    vn::testkit::TempFolder folder;
    ProgramModule module;
    module.SaveFxFile(false, Name(folder / "b"));  // the extension is added
    std::vector<uint8_t> expected = {
        0x43, 0x63, 0x6E, 0x4B, 0x00, 0x00, 0x00, 0x00,  // CcnK, byte size
        0x46, 0x42, 0x43, 0x68, 0x00, 0x00, 0x00, 0x01,  // FBCh, format version
        0x54, 0x73, 0x74, 0x31, 0x00, 0x00, 0x00, 0x03,  // id, version
        0x00, 0x00, 0x00, 0x04,                          // program count
    };
    // A bank has these zeros where a program has its name, so its size word is at 156 and its data
    // starts at 160. The count before them is the module's 4 programs, where a program file says
    // 1.
    expected.resize(156, 0);  // 128 zero bytes from offset 28
    expected = Concat(expected, {0x00, 0x00, 0x00, 0x05, 0xDE, 0xAD, 0xBE, 0xEF, 0x01});
    EXPECT_EQ(ReadFile(folder / "b.fxb"), expected);
    EXPECT_FALSE(module.lastChunkWasProgram);
}

TEST(ProgramFiles, LongProgramNameKeepsNineteenCharacters)
{
    vn::testkit::TempFolder folder;
    ProgramModule module;
    module.programName = u"abcdefghijklmnopqrstuvwxy";  // 25 characters
    module.SaveFxFile(true, Name(folder / "long.fxp"));
    const auto bytes = ReadFile(folder / "long.fxp");
    // Stops here if the file is missing or short, since the lines below index up to byte 55.
    ASSERT_GE(bytes.size(), 60u);
    // The name starts at 28 and 28 + 19 = 47. The field runs on to 55, but the bytes after the
    // nineteenth character must be zero.
    EXPECT_EQ(std::string(bytes.begin() + 28, bytes.begin() + 47), "abcdefghijklmnopqrs");
    for (std::size_t i = 47; i < 56; ++i) EXPECT_EQ(bytes[i], 0) << i;
}

TEST(ProgramFiles, SavedFilesLoadBack)
{
    vn::testkit::TempFolder folder;
    ProgramModule writer;
    writer.SaveFxFile(true, Name(folder / "p.fxp"));
    writer.SaveFxFile(false, Name(folder / "p.fxb"));

    ProgramModule reader;
    // A new module already has the name "Warm Pad", so it is cleared to prove that the loaded name
    // came from the file.
    reader.programName = u"";
    reader.LoadFxFile(true, Name(folder / "p.fxp"));
    EXPECT_EQ(reader.programName, CString(u"Warm Pad"));
    EXPECT_EQ(reader.received, writer.chunk);
    EXPECT_TRUE(reader.receivedProgram);
    EXPECT_EQ(reader.programsChanged, 1);

    // Emptied so that the next comparison can't pass on the bytes left by the program load.
    reader.received.clear();
    reader.LoadFxFile(false, Name(folder / "p.fxb"));
    EXPECT_EQ(reader.received, writer.chunk);
    EXPECT_FALSE(reader.receivedProgram);
    // Still the one call from the program load above.
    EXPECT_EQ(reader.nameSets, 1);  // a bank carries no program name
}

TEST(ProgramFiles, IdentityDecidesWhoLoadsAFile)
{
    struct Case {
        const char* what;
        int32_t fileId, moduleId;
        bool loads;
    };
    const Case cases[] = {
        {"own file", kModuleId, kModuleId, true},           {"any plug-in", 0x20202020, kModuleId, true},
        {"the engine's file", 0x564E726B, kModuleId, true}, {"the engine takes any", 0x41424344, 0x564E726B, true},
        {"foreign", 0x41424344, kModuleId, false},
    };
    vn::testkit::TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramModule writer;
        writer.id = c.fileId;
        writer.SaveFxFile(true, Name(folder / "id.fxp"));
        ProgramModule reader;
        reader.id = c.moduleId;
        // Created after the save, so only messages from the load are counted.
        vn::testkit::MessageCapture messages;
        reader.LoadFxFile(true, Name(folder / "id.fxp"));
        // Chunk and name go together: a refused file must change neither.
        EXPECT_EQ(reader.chunkSets, c.loads ? 1 : 0);
        EXPECT_EQ(reader.nameSets, c.loads ? 1 : 0);
        if (!c.loads) {
            ASSERT_EQ(messages.Count(), 1u);
            // The message shows the file's id as four characters, 0x41424344 being "ABCD". The
            // text can be fixed here because only one row is refused.
            EXPECT_EQ(messages.Last().text, u"This file not compatible - ABCD");
        }
    }
}

TEST(ProgramFiles, BadFilesLoadNothingAndSayWhy)
{
    vn::testkit::TempFolder folder;
    ProgramModule writer;
    writer.SaveFxFile(true, Name(folder / "good.fxp"));
    const auto good = ReadFile(folder / "good.fxp");

    // Replaces the big-endian size word at 56 and leaves the rest of the 65-byte file as it was.
    auto withSize = [&](uint32_t size) {
        auto f = good;
        f[56] = uint8_t(size >> 24);
        f[57] = uint8_t(size >> 16);
        f[58] = uint8_t(size >> 8);
        f[59] = uint8_t(size);
        return f;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char16_t* message;
    };
    // Each row ends in one of three messages. "chunk cut" keeps 64 bytes, so only four of the five
    // declared bytes are there. The WAV row has 12 bytes and is called too short before its
    // signature counts; the last row keeps the full length with a wrong signature to reach the
    // third message.
    const Case cases[] = {
        {"empty", {}, u"too short"},
        {"header cut", std::vector<uint8_t>(good.begin(), good.begin() + 40), u"too short"},
        {"chunk cut", std::vector<uint8_t>(good.begin(), good.end() - 1), u"shorter than the data"},
        {"huge declared size", withSize(0x7FFFFFF0), u"shorter than the data"},
        {"negative declared size", withSize(0x80000000), u"shorter than the data"},
        {"a WAV file", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, u"too short"},
        {"not chunk form", Concat({'R', 'I', 'F', 'F'}, std::vector<uint8_t>(good.begin() + 4, good.end())),
         u"not a program file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(folder / "bad.fxp", c.bytes);
        ProgramModule reader;
        vn::testkit::MessageCapture messages;
        reader.LoadFxFile(true, Name(folder / "bad.fxp"));
        EXPECT_EQ(reader.chunkSets, 0);
        EXPECT_EQ(reader.nameSets, 0);
        ASSERT_EQ(messages.Count(), 1u);
        // Only a part of the text is compared, so the wording around it may change.
        EXPECT_NE(messages.Last().text.find(c.message), std::u16string::npos) << CString(messages.Last().text).ToUtf8();
    }
}

TEST(ProgramFiles, MissingFileIsReported)
{
    vn::testkit::TempFolder folder;
    ProgramModule reader;
    vn::testkit::MessageCapture messages;
    reader.LoadFxFile(true, Name(folder / "none.fxp"));
    EXPECT_EQ(reader.chunkSets, 0);
    ASSERT_EQ(messages.Count(), 1u);
    // With a start position of 0, rfind can match only at the beginning, so this tests a prefix
    // and leaves the rest of the message open.
    EXPECT_EQ(messages.Last().text.rfind(u"Couldn't open file: ", 0), 0u);
}

TEST(ProgramFiles, NothingToSaveKeepsAnExistingFile)
{
    vn::testkit::TempFolder folder;
    const std::vector<uint8_t> before = {1, 2, 3};
    WriteFile(folder / "keep.fxp", before);
    ProgramModule module;
    // GetChunk now reports size 0, which the save takes as a refusal.
    module.chunk.clear();
    vn::testkit::MessageCapture messages;
    module.SaveFxFile(true, Name(folder / "keep.fxp"));
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.Last().text, u"Save Disabled by plugin");
    // The old content must survive, so the target may not be emptied before the chunk is known to
    // exist.
    EXPECT_EQ(ReadFile(folder / "keep.fxp"), before);
    // The same refusal for a new path must not leave an empty file behind.
    module.SaveFxFile(true, Name(folder / "new.fxp"));
    EXPECT_FALSE(vn::win::FileExists(folder / "new.fxp"));
}

TEST(ProgramFiles, CancelledDialogDoesNothing)
{
    ProgramModule module;
    vn::testkit::MessageCapture messages;
    // An empty path stands for the cancelled dialog.
    module.SaveFxFile(true, CString());
    module.LoadFxFile(false, CString());
    EXPECT_EQ(messages.Count(), 0u);
    EXPECT_EQ(module.chunkSets, 0);
    // The one call comes from the load; the save adds none.
    EXPECT_EQ(module.programsChanged, 1);  // a load always tells its listeners
}

TEST(ProgramFiles, ModuleWithoutChunksUsesTheParameterListForm)
{
    struct ListModule : ProgramModule {
        bool UsesChunks() override { return false; }
        // Replaces the reader and only records the call, so the path passed below needn't exist.
        void LoadProgramFile(bool program, const CString&) override { loadedBank = !program; }
        bool loadedBank = false;
    } module;
    module.LoadFxFile(false, CString(u"anything.fxb"));
    EXPECT_TRUE(module.loadedBank);
    EXPECT_EQ(module.programsChanged, 1);
    EXPECT_EQ(module.chunkSets, 0);
}

TEST(ProgramFiles, ProgramMenuItemsSelectPrograms)
{
    struct Recorder : ProgramModule {
        void SetProgram(int program) override { selected.push_back(program); }
        std::vector<int> selected;
    } module;
    // The program is the command id less 34928: 35055 gives 127, and 35056 would give 128 and is
    // ignored. The limit is the 128 menu items, not the 4 programs this module reports.
    module.OnMenuCommand(0, 34928);  // item 1
    module.OnMenuCommand(0, 35055);  // item 128
    module.OnMenuCommand(0, 35056);  // beyond the list
    EXPECT_EQ(module.selected, (std::vector<int>{0, 127}));
    // Every name is followed by a comma, the last one too.
    EXPECT_EQ(module.GetProgramNameList(), CString(u"P0,P1,P2,P3,"));
}

TEST(ProgramFiles, InitFxHeaderFillsSevenWords)
{
    ProgramModule module;
    uint32_t header[10];
    // Filled with ones so that a word set to zero can be told from one left untouched. The three
    // words after the seventh must come back as zero as well, so the whole buffer is cleared.
    std::fill(std::begin(header), std::end(header), 0xFFFFFFFFu);
    EXPECT_EQ(module.InitFxHeader(header, sizeof header, 0x46784370), 3);
    const uint32_t expected[10] = {0x43636E4B, 0, 0x46784370, 1, uint32_t(kModuleId), 3, 1, 0, 0, 0};
    EXPECT_TRUE(std::equal(std::begin(header), std::end(header), std::begin(expected)));
}
