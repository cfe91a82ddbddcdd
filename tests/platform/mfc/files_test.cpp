/*
 * Exercises the file classes on memory buffers and on real files in a scratch folder. The memory
 * tests follow who owns the buffer through growth and Detach, and the disk tests cover opening,
 * error reports, an archive on top of a file and reading text by lines. Files written by a test
 * are closed by the end of an inner scope before they are opened for reading, so that what was
 * written has reached the file.
 */
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CException.h"
#include "platform/mfc/CFile.h"
#include "platform/mfc/CMemFile.h"
#include "platform/mfc/CStdioFile.h"
#include "testkit/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// The shared scratch folder, with names as the CString paths files take.
class TempFolder : public vn::testkit::TempFolder {
public:
    using vn::testkit::TempFolder::Path;
    CString File(const char* name) const { return CString::FromUtf8((Path() / name).string()); }
    // Declaring this overload hides the base's Path() without arguments; the using declaration
    // above brings it back, and both helpers depend on it.
    fs::path Path(const char* name) const { return Path() / name; }
};

TEST(CMemFileTest, OwnedBufferGrowsAndSeeks)
{
    CMemFile file(16);
    // There is no system file behind a memory file, so the handle keeps its null value.
    EXPECT_EQ(file.m_hFile, CFile::hFileNull);
    file.Write("hello", 5);
    EXPECT_EQ(file.GetLength(), 5u);
    // Seeking past the end is allowed and does not lengthen the file by itself. The write at 10
    // does, giving 11 bytes.
    EXPECT_EQ(file.Seek(10, CFile::begin), 10u);
    file.Write("!", 1);  // the gap reads as zeros
    EXPECT_EQ(file.GetLength(), 11u);
    file.SeekToBegin();
    char buffer[16] = {};
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 11u);
    // The content has zeros in the middle (5 letters, 5 zeros, 1 mark), so a string comparison
    // would stop too early.
    EXPECT_EQ(std::memcmp(buffer, "hello\0\0\0\0\0!", 11), 0);
    EXPECT_EQ(file.Read(buffer, 1), 0u);
    EXPECT_THROW(file.Seek(-1, CFile::begin), CFileException);
    EXPECT_EQ(file.Seek(-1, CFile::end), 10u);
    // The position was 10 and would lie beyond the new end, so it is pulled back to 3.
    file.SetLength(3);
    EXPECT_EQ(file.GetPosition(), 3u);
    EXPECT_EQ(file.GetBytes(), (std::vector<std::uint8_t>{'h', 'e', 'l'}));

    // Detach hands the buffer to the caller, who must free it with delete[], and leaves the file
    // empty.
    std::unique_ptr<std::uint8_t[]> detached(file.Detach());
    ASSERT_NE(detached, nullptr);
    EXPECT_EQ(detached[1], 'e');
    EXPECT_EQ(file.GetLength(), 0u);
}

TEST(CMemFileTest, AttachedBufferWithoutGrowthRefusesToGrow)
{
    std::uint8_t data[4] = {1, 2, 3, 4};
    // Without a growth step the existing bytes count as content, so the length is 4 from the
    // start.
    CMemFile file(data, sizeof data);
    EXPECT_EQ(file.GetLength(), 4u);
    std::uint8_t b = 0;
    EXPECT_EQ(file.Read(&b, 1), 1u);
    EXPECT_EQ(b, 1);
    file.Write("\x09", 1);
    EXPECT_EQ(data[1], 9);  // writes go to the caller's buffer
    file.SeekToEnd();
    try {
        file.Write("x", 1);
        FAIL() << "no exception";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::diskFull);
    }
    // The same pointer comes back. It is the caller's own array here and must not be freed.
    EXPECT_EQ(file.Detach(), data);
    EXPECT_EQ(file.GetLength(), 0u);
}

TEST(CMemFileTest, AttachedBufferWithGrowthStartsEmptyAndMovesWhenOutgrown)
{
    std::uint8_t data[2] = {7, 8};
    CMemFile file;
    // With a growth step the buffer is mere capacity, so the length starts at 0 and the old 7 and
    // 8 are not content.
    file.Attach(data, sizeof data, 64);
    EXPECT_EQ(file.GetLength(), 0u);
    file.Write("\x01\x02", 2);
    EXPECT_EQ(data[0], 1);  // still the caller's storage
    // The third byte does not fit into two, so the contents move to storage of the file's own. The
    // caller's array is left behind and later writes to it have no effect on the file.
    file.Write("\x05", 1);
    EXPECT_EQ(file.GetBytes(), (std::vector<std::uint8_t>{1, 2, 5}));
    data[0] = 9;  // no longer the file's storage
    std::unique_ptr<std::uint8_t[]> copy(file.Detach());
    EXPECT_NE(copy.get(), data);
    EXPECT_EQ(copy[0], 1);
    EXPECT_EQ(copy[2], 5);
}

TEST(CFileTest, WritesReadsAndReportsMissingFiles)
{
    TempFolder tmp;
    {
        CFile file(tmp.File("a.bin"), CFile::modeCreate | CFile::modeWrite);
        file.Write("abcdef", 6);
        EXPECT_EQ(file.GetLength(), 6u);
        EXPECT_EQ(file.GetFileName(), u"a.bin");
    }
    CFile file;
    ASSERT_TRUE(file.Open(tmp.File("a.bin"), CFile::modeRead));
    EXPECT_NE(file.m_hFile, CFile::hFileNull);
    char buffer[8] = {};
    file.Seek(2, CFile::begin);
    // From position 2 of 6 only 4 bytes are left, and a short count is no error. The zeroed buffer
    // supplies the terminator for the string comparison.
    EXPECT_EQ(file.Read(buffer, 8), 4u);
    EXPECT_STREQ(buffer, "cdef");
    EXPECT_EQ(file.GetRemainingLength(), 0u);
    file.Close();

    CFileException error;
    CFile missing;
    // Open reports failure by its result and fills the optional exception object, whereas the
    // constructor has no result and throws.
    EXPECT_FALSE(missing.Open(tmp.File("none.bin"), CFile::modeRead, &error));
    EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
    EXPECT_EQ(error.m_strFileName, tmp.File("none.bin"));
    EXPECT_THROW(CFile(tmp.File("none.bin"), CFile::modeRead), CFileException);
    CFile folder;
    EXPECT_FALSE(folder.Open(CString::FromUtf8(fs::temp_directory_path().string()), CFile::modeRead, &error));
}

TEST(CFileTest, BackslashPathsReachTheSystemWithSlashes)
{
    TempFolder tmp;
    std::ofstream(tmp.Path("b.txt")) << "x";
    CString path = tmp.File("b.txt");
    // Where the slash is the separator, a backslash is an ordinary character in a name, so Open
    // must translate the path or the file would not be found.
    path.Replace(u'/', u'\\');
    CFile file;
    EXPECT_TRUE(file.Open(path, CFile::modeRead));
}

TEST(CFileTest, ArchiveOverADiskFileRoundTrips)
{
    TempFolder tmp;
    {
        CFile file(tmp.File("c.bin"), CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&file, CArchive::store);
        for (int k = 0; k < 3000; ++k) ar << k << CString(u"t");
        // Closing the archive writes out what it still buffers, which has to happen while the file
        // is open.
        ar.Close();
    }
    CFile file(tmp.File("c.bin"), CFile::modeRead);
    CArchive ar(&file, CArchive::load);
    for (int k = 0; k < 3000; ++k) {
        int v = -1;
        CString s;
        ar >> v >> s;
        ASSERT_EQ(v, k);
        ASSERT_EQ(s, u"t");
    }
    int extra = 0;
    try {
        ar >> extra;
        // ADD_FAILURE records the failure but lets the test go on to the check at the end, which
        // FAIL would skip.
        ADD_FAILURE() << "no exception";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
        EXPECT_EQ(e.m_strFileName, tmp.File("c.bin"));
    }
    // A huge stored length is refused by the file's known size.
    EXPECT_THROW(ar.EnsureAvailable(1), CArchiveException);
}

TEST(CStdioFileTest, LinesInUtf8WithEitherLineEnd)
{
    TempFolder tmp;
    std::ofstream(tmp.Path("l.txt"), std::ios::binary) << "first\r\nK\xC3\xA4se\n\nlast";
    CStdioFile file(tmp.File("l.txt"), CFile::modeRead | CFile::typeText);
    CString line;
    std::vector<CString> lines;
    while (file.ReadString(line)) lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<CString>{u"first", u"K\u00E4se", u"", u"last"}));
    EXPECT_FALSE(file.ReadString(line));

    {
        CStdioFile out(tmp.File("w.txt"), CFile::modeCreate | CFile::modeWrite);
        out.WriteString(u"\u20AC 1\n");
        out.WriteString(u"2\n");
    }
    std::ifstream in(tmp.Path("w.txt"), std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The euro sign becomes three UTF-8 bytes, and the line ends stay single \n characters.
    EXPECT_EQ(all, "\xE2\x82\xAC 1\n2\n");
}

}  // namespace
