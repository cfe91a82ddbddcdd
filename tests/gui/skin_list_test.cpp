#include "gui/SkinList.h"

#include "document/ProjectFileVersion.h"
#include "platform/mfc/CException.h"
#include "testkit/ArchiveBytes.h"

#include <gtest/gtest.h>

using vn::testkit::ArchiveBytes;
using vn::testkit::LoadArchive;

namespace {

struct Registry {
    Registry()
    {
        classes.Register(RUNTIME_CLASS(SkinFontInfo));
        classes.Register(RUNTIME_CLASS(CSkinBitmap));
    }
    CClassRegistry classes;
};

const CClassRegistry* Classes()
{
    static Registry registry;
    return &registry.classes;
}

}  // namespace

TEST(SkinList, ReadsSkinsWithTheirStyles)
{
    ArchiveBytes b;
    b.Int(3);
    // "default": no images, one style of the newer form (index 1 class, 2 object).
    b.Text(u"default").NullObject().Count(1);
    b.NewClass("SkinFontInfo", 1).Text(u"tty").Text(u"Courier New").Int(10).Int(0x00FF00).Int(0x000000).Int(0x80);
    // "Dark": no images, no styles.
    b.Text(u"Dark").NullObject().Count(0);
    // A second "DEFAULT" is dropped.
    b.Text(u"DEFAULT").NullObject().Count(0);
    b.Int(0x5EED);

    SkinList list;
    ProjectFileVersionScope version(95130);
    LoadArchive load(b, Classes());
    list.Serialize(load.ar());
    int32_t sentinel = 0;
    load.ar() >> sentinel;
    EXPECT_EQ(sentinel, 0x5EED);

    ASSERT_EQ(list.Count(), 2u);
    EXPECT_EQ(list.FindSkin(CString(u"dark"))->GetName(), CString(u"Dark"));
    EXPECT_EQ(list.FindSkin(CString(u"missing"))->GetName(), CString(u"default"));
    const SkinFontInfo& tty = list.FindSkin(CString(u"default"))->GetFontInfo(CString(u"tty"));
    EXPECT_EQ(tty.family, CString(u"Courier New"));
    EXPECT_EQ(tty.size, 10);
    EXPECT_EQ(tty.backgroundColour, 0);
    EXPECT_EQ(tty.styleBits, 0x80);
    // A style the skin lacks: the default style.
    EXPECT_EQ(list.FindSkin(CString(u"Dark"))->GetFontInfo(CString(u"tty")).family, CString(u"Arial"));
}

TEST(SkinList, OldProjectsHoldOneSkinAndShortStyles)
{
    ArchiveBytes b;
    b.Text(u"old").NullObject().Count(1);
    b.NewClass("SkinFontInfo", 1).Text(u"normal").Text(u"Arial").Int(12).Int(0xFFFFFF);
    SkinList list;
    ProjectFileVersionScope version(58);
    LoadArchive load(b, Classes());
    list.Serialize(load.ar());
    EXPECT_EQ(load.Remaining(), 0u);
    ASSERT_EQ(list.Count(), 1u);
    const SkinFontInfo& style = list.FindSkin(CString(u"old"))->GetFontInfo(CString(u"normal"));
    EXPECT_EQ(style.colour, 0xFFFFFF);
    EXPECT_EQ(style.backgroundColour, -1);
    EXPECT_EQ(style.styleBits, 0x1);
}

TEST(SkinList, AForeignObjectWhereAnImageBelongsIsRefused)
{
    for (const char* cls : {"SkinFontInfo", "CSkinBitmap"}) {
        ArchiveBytes b;
        b.Int(1).Text(u"default").NewClass(cls, 1).Text(u"x").Text(u"y").Int(1).Int(2).Int(3).Int(4);
        SkinList list;
        ProjectFileVersionScope version(CURRENT_FILE_VERSION);
        LoadArchive load(b, Classes());
        try {
            list.Serialize(load.ar());
            ADD_FAILURE() << cls << ": no exception";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, CArchiveException::badClass) << cls;
        }
        EXPECT_EQ(list.Count(), 0u);
    }
}

TEST(SkinList, StyleListedTwiceIsRefused)
{
    ArchiveBytes b;
    b.Int(1).Text(u"default").NullObject().Count(2);
    b.NewClass("SkinFontInfo", 1).Text(u"a").Text(u"Arial").Int(1).Int(2).Int(3).Int(4);
    b.ObjectRef(2);
    SkinList list;
    ProjectFileVersionScope version(CURRENT_FILE_VERSION);
    LoadArchive load(b, Classes());
    EXPECT_THROW(list.Serialize(load.ar()), CArchiveException);
}

TEST(SkinList, StyleClaimedByTwoSkinsIsRefused)
{
    ArchiveBytes b;
    b.Int(2).Text(u"one").NullObject().Count(1);
    b.NewClass("SkinFontInfo", 1).Text(u"a").Text(u"Arial").Int(1).Int(2).Int(3).Int(4);
    b.Text(u"two").NullObject().Count(1).ObjectRef(2);
    SkinList list;
    ProjectFileVersionScope version(CURRENT_FILE_VERSION);
    LoadArchive load(b, Classes());
    EXPECT_THROW(list.Serialize(load.ar()), CArchiveException);
    ASSERT_EQ(list.Count(), 1u);
    EXPECT_EQ(list.FindSkin(CString(u"one"))->GetFontInfo(CString(u"a")).size, 1);
}

TEST(SkinList, SkinWhoseStylesAllBelongToAnEarlierSkinIsRefused)
{
    // "two" refers to both styles of "one": neither may be deleted with it.
    ArchiveBytes b;
    b.Int(2).Text(u"one").NullObject().Count(2);
    b.NewClass("SkinFontInfo", 1).Text(u"a").Text(u"Arial").Int(1).Int(2).Int(3).Int(4);
    b.ClassRef(1).Text(u"b").Text(u"Arial").Int(5).Int(6).Int(7).Int(8);
    b.Text(u"two").NullObject().Count(2).ObjectRef(2).ObjectRef(3);
    SkinList list;
    ProjectFileVersionScope version(CURRENT_FILE_VERSION);
    LoadArchive load(b, Classes());
    EXPECT_THROW(list.Serialize(load.ar()), CArchiveException);
    ASSERT_EQ(list.Count(), 1u);
    EXPECT_EQ(list.FindSkin(CString(u"one"))->GetFontInfo(CString(u"a")).size, 1);
    EXPECT_EQ(list.FindSkin(CString(u"one"))->GetFontInfo(CString(u"b")).size, 5);
}

TEST(SkinList, CutSkinThatReferredToAnEarlierStyleLeavesItAlone)
{
    ArchiveBytes b;
    b.Int(2).Text(u"one").NullObject().Count(1);
    b.NewClass("SkinFontInfo", 1).Text(u"a").Text(u"Arial").Int(1).Int(2).Int(3).Int(4);
    b.Text(u"two").NullObject().Count(2).ObjectRef(2);  // the second style is missing
    SkinList list;
    ProjectFileVersionScope version(CURRENT_FILE_VERSION);
    LoadArchive load(b, Classes());
    EXPECT_THROW(list.Serialize(load.ar()), CArchiveException);
    ASSERT_EQ(list.Count(), 1u);
    EXPECT_EQ(list.FindSkin(CString(u"one"))->GetFontInfo(CString(u"a")).size, 1);
}
