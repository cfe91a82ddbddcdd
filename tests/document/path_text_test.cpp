/*
 * Takes path strings apart and joins them again, with both slash and backslash accepted as
 * separators on any platform. The tables compare results as UTF-8, which keeps the expectations
 * plain literals and failure messages readable. Apart from the last test, which creates a real
 * file in a temporary folder, the functions work on the text alone and the paths need not exist.
 */
#include "document/PathText.h"

#include <gtest/gtest.h>

#include <utility>

#include "platform/text/Utf.h"
#include "platform/win/Files.h"
#include "testkit/TempFolder.h"

namespace {

std::string Utf8(const CString& s)
{
    return vn::text::Utf16ToUtf8(s.view());
}

TEST(PathText, PiecesOfAPath)
{
    struct Case {
        const char16_t* path;
        const char* withoutPath;
        const char* withoutExtension;
        const char* extension;
    };
    // A dot counts only after the last separator, so my.folder gives no extension, and of several
    // dots the last one decides. A dot at the very start of the text is part of the name, but
    // directly after a separator it starts an extension: "dir\\.hidden" splits into "dir\\" and
    // "hidden". Extensions come back in lower case, while the other pieces keep theirs.
    const Case cases[] = {
        {u"C:\\Plugins\\Synth.DLL", "Synth.DLL", "C:\\Plugins\\Synth", "dll"},
        {u"C:\\my.folder\\file", "file", "C:\\my.folder\\file", ""},
        {u"/home/u/my.folder/file", "file", "/home/u/my.folder/file", ""},
        {u"song.mid.bak", "song.mid.bak", "song.mid", "bak"},
        {u".hidden", ".hidden", ".hidden", ""},
        {u"dir\\.hidden", ".hidden", "dir\\", "hidden"},
        {u"name.", "name.", "name", ""},
        {u"plain", "plain", "plain", ""},
        {u"", "", "", ""},
        {u"mixed/a\\b.Wav", "b.Wav", "mixed/a\\b", "wav"},
    };
    for (const Case& c : cases) {
        const CString path(c.path);
        EXPECT_EQ(Utf8(RemovePath(path)), c.withoutPath) << Utf8(path);
        EXPECT_EQ(Utf8(RemoveExtension(path)), c.withoutExtension) << Utf8(path);
        EXPECT_EQ(Utf8(GetExtension(path)), c.extension) << Utf8(path);
    }
}

TEST(PathText, HasExtensionEvenWhenItIsEmpty)
{
    // The empty result of GetExtension cannot tell "name." from "plain". This function can,
    // because it looks for the dot and not for text after it.
    const std::pair<const char16_t*, bool> cases[] = {
        {u"bank.fxb", true},        {u"name.", true},
        {u"dir\\.hidden", true},    {u".hidden", false},
        {u"my.folder/file", false}, {u"my.folder\\file", false},
        {u"plain", false},          {u"", false},
    };
    for (const auto& [path, expected] : cases) EXPECT_EQ(HasExtension(CString(path)), expected) << Utf8(CString(path));
}

TEST(PathText, CombinePathPutsOneSeparatorBetween)
{
    struct Case {
        const char16_t* folder;
        const char16_t* name;
        const char* combined;
    };
    // A separator on both sides is reduced to one. If neither side has one, the folder's own style
    // is followed, with a backslash when it shows none, as for "data". An empty folder adds no
    // separator, so the name stays relative, while an empty name still leaves one at the end.
    const Case cases[] = {
        {u"C:\\data\\", u"\\x.wav", "C:\\data\\x.wav"},
        {u"C:\\data", u"x.wav", "C:\\data\\x.wav"},
        {u"C:\\data\\", u"x.wav", "C:\\data\\x.wav"},
        {u"/usr/lib/vst/", u"x.so", "/usr/lib/vst/x.so"},
        {u"/usr/lib/vst", u"x.so", "/usr/lib/vst/x.so"},
        {u"", u"x.wav", "x.wav"},
        {u"data", u"", "data\\"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8(CombinePath(CString(c.folder), CString(c.name))), c.combined);
    }
}

TEST(PathText, SplitPathGivesTitleFolderAndExtension)
{
    struct Case {
        const char16_t* path;
        const char *title, *folder, *extension;
    };
    // The folder keeps its closing separator, so folder and title can be joined directly. In
    // "x.tar.gz" only the last part is the extension, and "x.tar" is the title.
    const Case cases[] = {
        {u"C:\\Plugins\\Synth.dll", "Synth", "C:\\Plugins\\", "dll"},
        {u"/a/b.c/d", "d", "/a/b.c/", ""},
        {u"x.tar.gz", "x.tar", "", "gz"},
        {u"", "", "", ""},
    };
    for (const Case& c : cases) {
        PathParts parts = SplitPath(CString(c.path));
        EXPECT_EQ(Utf8(parts.title), c.title);
        EXPECT_EQ(Utf8(parts.folder), c.folder);
        EXPECT_EQ(Utf8(parts.extension), c.extension);
    }
}

TEST(PathText, FileExistsOnlyForReadableFiles)
{
    vn::testkit::TempFolder dir;
    ASSERT_TRUE(vn::win::WriteWholeFile(dir / "a.wav", std::vector<std::uint8_t>{1}));
    const CString folder = CString::FromUtf8(dir.Path().string());
    EXPECT_TRUE(FileExists(CombinePath(folder, u"a.wav")));
    EXPECT_FALSE(FileExists(CombinePath(folder, u"b.wav")));
    // The folder exists but cannot be read as a file, so the answer is false.
    EXPECT_FALSE(FileExists(folder));
    EXPECT_FALSE(FileExists(CString()));
}

}  // namespace
