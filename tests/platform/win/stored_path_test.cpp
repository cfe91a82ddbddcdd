/*
 * Checks the handling of paths kept as UTF-16 text, in which slash and backslash both separate and
 * a drive letter may lead. The functions classify, split and join such text, reduce it to a bare
 * file name, and turn it into a path for the operating system and back. Each test walks a table of
 * inputs and expected results.
 */
#include "platform/win/StoredPath.h"

#include <gtest/gtest.h>

namespace {
using namespace vn::win;

TEST(StoredPath, AbsoluteForSlashBackslashAndDriveLetter)
{
    struct Case {
        std::u16string_view path;
        bool absolute;
    };
    // A drive needs a letter before the colon, so "1:" and ":" do not count. Nothing need follow
    // the colon: "c:x" is absolute.
    const Case cases[] = {
        {u"/usr/lib", true}, {u"\\modules\\a.vnm", true}, {u"C:\\Plugins", true},
        {u"c:x", true},      {u"modules\\a.vnm", false},  {u"a/b", false},
        {u"", false},        {u"1:\\x", false},           {u":\\x", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsAbsoluteStoredPath(c.path), c.absolute) << ToOsPath(c.path);
    }
}

TEST(StoredPath, SplitsAtTheLastSeparatorOfEitherKind)
{
    struct Case {
        std::u16string_view path, folder, name;
    };
    // The folder keeps its closing separator, so folder and name put together give the stored text
    // again: "a/b\" and "c.sf2".
    const Case cases[] = {
        {u"C:\\a\\b.wav", u"C:\\a\\", u"b.wav"}, {u"a/b\\c.sf2", u"a/b\\", u"c.sf2"},
        {u"a\\b/c.sf2", u"a\\b/", u"c.sf2"},     {u"plain.txt", u"", u"plain.txt"},
        {u"folder/", u"folder/", u""},           {u"", u"", u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StoredFolder(c.path), c.folder);
        EXPECT_EQ(StoredFileName(c.path), c.name);
    }
}

TEST(StoredPath, JoinPutsExactlyOneSeparatorBetween)
{
    struct Case {
        std::u16string_view folder, name, joined;
    };
    // The added separator follows the folder: "/home/u/data" gets a slash, "data" and "C:\data" a
    // backslash. The name's own leading separator goes when the folder ends in one, but stays when
    // the folder is empty.
    const Case cases[] = {
        {u"C:\\data\\", u"\\x.wav", u"C:\\data\\x.wav"},
        {u"C:\\data", u"x.wav", u"C:\\data\\x.wav"},
        {u"/home/u/data", u"x.wav", u"/home/u/data/x.wav"},
        {u"/home/u/data/", u"/x.wav", u"/home/u/data/x.wav"},
        {u"data", u"x.wav", u"data\\x.wav"},
        {u"", u"x.wav", u"x.wav"},
        {u"", u"\\x.wav", u"\\x.wav"},
        {u"data/", u"", u"data/"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JoinStoredPath(c.folder, c.name), c.joined);
    }
}

TEST(StoredPath, EmbeddedNamesCannotLeaveTheirFolder)
{
    struct Case {
        std::u16string_view stored;
        std::optional<std::u16string> name;
    };
    // What follows the last separator is the name. Empty, "." and ".." are refused because, joined
    // to a folder, they would mean the folder itself or its parent; "..." and "a..b" are ordinary
    // names.
    const Case cases[] = {
        {u"C:\\Program Files\\VN\\modules\\delay.vnm", u"delay.vnm"},
        {u"../../etc/passwd", u"passwd"},
        {u"..\\..\\evil.so", u"evil.so"},
        {u"sub/..", std::nullopt},
        {u"..", std::nullopt},
        {u"sub\\.", std::nullopt},
        {u"folder\\", std::nullopt},
        {u"", std::nullopt},
        {u"...", u"..."},
        {u"a..b", u"a..b"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EmbeddedFileName(c.stored), c.name) << ToOsPath(c.stored);
    }
}

TEST(StoredPath, OperatingSystemGetsSlashPaths)
{
    struct Case {
        std::u16string_view stored;
        const char* os;
    };
    // The drive letter is dropped, backslashes become slashes and the text becomes UTF-8: U+00E9
    // turns into C3 A9, U+97F3 into E9 9F B3.
    const Case cases[] = {
        {u"C:\\Plugins\\Synth\\a.wav", "/Plugins/Synth/a.wav"},
        {u"sub\\dir/file", "sub/dir/file"},
        {u"/already/fine", "/already/fine"},
        {u"caf\u00e9\\\u97f3.wav", "caf\xc3\xa9/\xe9\x9f\xb3.wav"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToOsPath(c.stored).native(), c.os);
    }
    EXPECT_EQ(FromOsPath("/a/caf\xc3\xa9"), u"/a/caf\u00e9");
}

}  // namespace
