/*
 * Runs the file helpers on real files, with a fresh temporary folder in each test so that no case
 * sees another's files. What is written is read back to check it. Failures come back as false or
 * an empty optional, and two of them must also leave text in the caller's string. The last test
 * sets the write times itself, so its result does not depend on how quickly two files are made.
 */
#include "platform/win/Files.h"

#include <gtest/gtest.h>

#include "testkit/TempFolder.h"

namespace {
using namespace vn::win;
using vn::testkit::TempFolder;
namespace fs = std::filesystem;

TEST(Files, WriteReadRoundTripLeavesNoTemporaryFile)
{
    TempFolder dir;
    const std::vector<std::uint8_t> bytes{0, 1, 2, 0xFF, 0x80};
    ASSERT_TRUE(WriteWholeFile(dir / "m.vnm", bytes));
    EXPECT_EQ(ReadWholeFile(dir / "m.vnm"), bytes);
    EXPECT_EQ(FileSize(dir / "m.vnm"), 5u);
    ASSERT_TRUE(WriteWholeFile(dir / "m.vnm", std::vector<std::uint8_t>{7}));  // replaces
    EXPECT_EQ(ReadWholeFile(dir / "m.vnm"), std::vector<std::uint8_t>{7});
    // Two writes went to the same name, so a helper file left behind by either would make the
    // count 2 or more.
    int entries = 0;
    for ([[maybe_unused]] auto& e : fs::directory_iterator(dir.Path())) ++entries;
    EXPECT_EQ(entries, 1);
    EXPECT_TRUE(RemoveFile(dir / "m.vnm"));
    EXPECT_FALSE(FileExists(dir / "m.vnm"));
}

TEST(Files, FailuresComeBackWithText)
{
    TempFolder dir;
    std::string error;
    EXPECT_FALSE(ReadWholeFile(dir / "missing", &error).has_value());
    EXPECT_NE(error.find("missing"), std::string::npos);
    // Without this, the text from the failed read would satisfy the check after the failed write.
    error.clear();
    EXPECT_FALSE(WriteWholeFile(dir / "no" / "folder" / "f", {}, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(RemoveFile(dir / "missing"));
    EXPECT_FALSE(LastWriteTime(dir / "missing").has_value());
    EXPECT_FALSE(FileSize(dir / "missing").has_value());
    EXPECT_FALSE(FileExists(""));
    EXPECT_FALSE(FileExists(dir.Path()));  // a folder is not a file
}

TEST(Files, FoldersAreCreatedWithTheirParents)
{
    TempFolder dir;
    EXPECT_TRUE(CreateFolders(dir / "a" / "b" / "c"));
    EXPECT_TRUE(FolderExists(dir / "a" / "b" / "c"));
    EXPECT_TRUE(CreateFolders(dir / "a"));  // already there
    ASSERT_TRUE(WriteWholeFile(dir / "file", {}));
    std::string error;
    EXPECT_FALSE(CreateFolders(dir / "file", &error));  // a file is in the way
    EXPECT_FALSE(error.empty());
}

TEST(Files, AtLeastAsNewComparesLastWriteTimes)
{
    TempFolder dir;
    ASSERT_TRUE(WriteWholeFile(dir / "lib", {}));
    ASSERT_TRUE(WriteWholeFile(dir / "copy", {}));
    auto t = *LastWriteTime(dir / "lib");
    ASSERT_TRUE(SetLastWriteTime(dir / "copy", t - std::chrono::seconds(5)));
    // Five seconds older fails; the very same time passes below, so the comparison is "not older"
    // rather than "newer".
    EXPECT_FALSE(IsAtLeastAsNew(dir / "copy", dir / "lib"));
    ASSERT_TRUE(SetLastWriteTime(dir / "copy", t));
    EXPECT_TRUE(IsAtLeastAsNew(dir / "copy", dir / "lib"));
    EXPECT_FALSE(IsAtLeastAsNew(dir / "missing", dir / "lib"));
}

}  // namespace
