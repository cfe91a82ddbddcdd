/*
 * Feeds hand-built archive bytes to SkinList::Serialize under a chosen file version and checks
 * which skins, styles and images come out, how lookups fall back, and what is refused. Each stream
 * has to follow the layout of the version in force, so a ProjectFileVersionScope is opened before
 * loading. Classes and objects in a stream share one running index from 1, which back references
 * use. Styles belong to a single skin, so references that would give one two owners must throw,
 * while images are counted and may be shared. Skins finished before a failure stay in the list.
 */
#include "gui/SkinList.h"

#include "document/ProjectFileVersion.h"
#include "platform/mfc/CException.h"
#include "testkit/ArchiveBytes.h"

#include <vector>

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

// The registry is built on the first call and lives until the program ends, so the pointer stays
// valid for any archive that is given it.
const CClassRegistry* Classes()
{
    static Registry registry;
    return &registry.classes;
}

}  // namespace

TEST(SkinList, ReadsSkinsWithTheirStyles)
{
    ArchiveBytes b;
    // The number of skins stored; the third is a repeat, so the list ends up with two.
    b.Int(3);
    // "default": no images, one style of the newer form (index 1 class, 2 object).
    b.Text(u"default").NullObject().Count(1);
    // After the style's name and family come size, colour, background colour and style bits. The
    // last two exist in the newer form alone.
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
    // Names are compared without regard to case, but a skin keeps the spelling it was stored with.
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
    // The stream starts with the skin's name at once; in this version no skin count precedes it.
    b.Text(u"old").NullObject().Count(1);
    // The short form ends after the colour. Background -1 and style bits 0x1 are filled in on
    // loading.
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
    // A font style is no image at all, and a plain CSkinBitmap is refused as well, because a
    // skin's images are CAnimBitmap objects.
    for (const char* cls : {"SkinFontInfo", "CSkinBitmap"}) {
        ArchiveBytes b;
        b.Int(1).Text(u"default").NewClass(cls, 1).Text(u"x").Text(u"y").Int(1).Int(2).Int(3).Int(4);
        SkinList list;
        ProjectFileVersionScope version(CURRENT_FILE_VERSION);
        LoadArchive load(b, Classes());
        // Caught by hand because the cause matters: EXPECT_THROW would also accept an exception
        // for a stream that merely ran out.
        try {
            list.Serialize(load.ar());
            ADD_FAILURE() << cls << ": no exception";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, CArchiveException::badClass) << cls;
        }
        // A skin that fails while being read is not added, not even without its images.
        EXPECT_EQ(list.Count(), 0u);
    }
}

TEST(SkinList, StyleListedTwiceIsRefused)
{
    ArchiveBytes b;
    b.Int(1).Text(u"default").NullObject().Count(2);
    b.NewClass("SkinFontInfo", 1).Text(u"a").Text(u"Arial").Int(1).Int(2).Int(3).Int(4);
    // The class took index 1 and the style index 2, so this names the style just read. A skin owns
    // its styles, and holding one twice would delete it twice.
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
    // Index 2 is the style already owned by "one". The refusal must leave that style alive, which
    // the size read at the end confirms.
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
    // The class is named by its index 1 this time and takes no new one, so style "b" gets index 3
    // after "a" with 2.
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
    // The stream ends where the second style should start, so "two" is dropped half read. Its
    // reference to the style of "one" must not count as ownership during that clean-up.
    EXPECT_THROW(list.Serialize(load.ar()), CArchiveException);
    ASSERT_EQ(list.Count(), 1u);
    EXPECT_EQ(list.FindSkin(CString(u"one"))->GetFontInfo(CString(u"a")).size, 1);
}

TEST(SkinList, FindSkinFallsBackOnDefaultThenTheFirst)
{
    SkinList list;
    EXPECT_EQ(list.FindSkin(CString(u"any")), nullptr);
    EXPECT_EQ(list.GetSkin(0), nullptr);
    // The raw pointer stays usable after the move because the list then owns the skin; the checks
    // compare identities, not names.
    auto add = [&](const char16_t* name) {
        auto skin = std::make_unique<SkinInfo>(CString(name), 0, nullptr);
        SkinInfo* raw = skin.get();
        list.Add(std::move(skin));
        return raw;
    };
    SkinInfo* a = add(u"A");
    // With no skin called default, an unknown name gets the first skin; once one is added it takes
    // over, wherever it stands in the list.
    EXPECT_EQ(list.FindSkin(CString(u"B")), a) << "no default: the first";
    SkinInfo* standard = add(u"Default");
    SkinInfo* c = add(u"c");
    EXPECT_EQ(list.FindSkin(CString(u"B")), standard);
    EXPECT_EQ(list.FindSkin(CString(u"C")), c);
    EXPECT_EQ(list.GetSkin(2), c);
    EXPECT_EQ(list.GetSkin(3), standard) << "out of range: the default";
    EXPECT_EQ(list.GetSkin(-1), standard);
}

TEST(SkinList, ImagesAreSharedBetweenSkinsAndGoWithTheirLastHolder)
{
    CClassRegistry classes;
    classes.Register(RUNTIME_CLASS(SkinFontInfo));
    classes.Register(RUNTIME_CLASS(CAnimBitmap));
    // Two skins naming the same image, the second by reference.
    SkinPixels pixels;
    pixels.width = 1;
    pixels.height = 1;
    pixels.colour = {0x00ABCDEF};
    const std::vector<std::uint8_t> png = EncodeSkinPng(pixels, false);
    ArchiveBytes b;
    b.Int(2).Text(u"one");
    // The class takes index 1 and the image index 2, which the second skin refers to. Height,
    // width, name and kind come before the PNG block.
    b.NewClass("CAnimBitmap", 1).Int(1).Int(1).Text(u"dot").Int(0).Int(static_cast<int32_t>(png.size())).Raw(png);
    // The settings in stored order: four numbers, the handle rectangle, frame size, last frame,
    // type and four paddings. All sixteen have to be there, or the next skin is read from the
    // wrong place.
    b.Int(5)
        .Int(-1)
        .Int(50)
        .Int(0)
        .Int(0)
        .Int(0)
        .Int(10)
        .Int(10)
        .Int(10)
        .Int(10)
        .Int(-1)
        .Int(1)
        .Int(0)
        .Int(0)
        .Int(0)
        .Int(0);
    // A null object ends the list of images, and the count of styles follows.
    b.NullObject().Count(0);
    b.Text(u"two").ObjectRef(2).NullObject().Count(0);
    SkinList list;
    ProjectFileVersionScope version(CURRENT_FILE_VERSION);
    LoadArchive load(b, &classes);
    list.Serialize(load.ar());
    EXPECT_EQ(load.Remaining(), 0u);
    ASSERT_EQ(list.Count(), 2u);
    SkinInfo* one = list.FindSkin(CString(u"one"));
    SkinInfo* two = list.FindSkin(CString(u"two"));
    ASSERT_EQ(one->Images().size(), 1u);
    ASSERT_EQ(two->Images().size(), 1u);
    CAnimBitmap* dot = one->Images()[0].get();
    EXPECT_EQ(two->Images()[0].get(), dot);
    // One reference from each skin, although the stream holds the image's data once.
    EXPECT_EQ(dot->GetReferenceCount(), 2);
    EXPECT_TRUE(list.HoldsObject(dot));
    EXPECT_EQ(dot->GetPixel(0, 0), 0x00ABCDEFu);
    // Asked for by name, the archive's image is the one.
    const SharedRef<CAnimBitmap> asked = two->GetBitmap(CString(u"dot.png"), kSkinColourImage);
    EXPECT_EQ(asked.get(), dot);
    EXPECT_EQ(dot->GetReferenceCount(), 3);
}

TEST(SkinList, StoringWritesWhatLoadingReads)
{
    SkinList stored;
    auto skin = std::make_unique<SkinInfo>(CString(u"mine"), 0, nullptr);
    // The image goes to AddImage as a raw pointer because images are shared by reference count,
    // whereas a style is moved in as a unique_ptr with one owner.
    auto* image = new CAnimBitmap(CString(u"face"), kSkinColourImage);
    SkinPixels pixels;
    pixels.width = 2;
    pixels.height = 4;
    // The last pixel is fully transparent yet has a colour, and the whole vector is compared after
    // loading, so storing must keep both parts.
    pixels.colour = {1, 2, 3, 4, 5, 6, 7, 0xFF000008};
    image->SetPixels(pixels);
    AnimSettings settings;
    settings.frame_width = 2;
    settings.frame_height = 2;
    // Frames 2 high in an image 4 high make two, numbered 0 and 1. This fits the image, so loading
    // has no reason to change it, and FrameCount() gives last frame plus one.
    settings.last_frame = 1;
    settings.padding_top = 3;
    image->SetSettings(settings);
    skin->AddImage(image);
    auto style = std::make_unique<SkinFontInfo>(CString(u"normal"), CString(u"DejaVu Sans"), 11, 0x0000FF);
    style->styleBits = kStyleBold;
    skin->AddStyle(std::move(style));
    stored.Add(std::move(skin));
    const std::vector<std::uint8_t> bytes = vn::testkit::StoreBytes([&](CArchive& ar) { stored.Serialize(ar); });

    // Loading uses a registry and a list of its own, so nothing found afterwards can come from the
    // stored objects.
    CClassRegistry classes;
    classes.Register(RUNTIME_CLASS(SkinFontInfo));
    classes.Register(RUNTIME_CLASS(CAnimBitmap));
    SkinList loaded;
    ProjectFileVersionScope version(CURRENT_FILE_VERSION);
    LoadArchive load(bytes, &classes);
    loaded.Serialize(load.ar());
    SkinInfo* back = loaded.FindSkin(CString(u"mine"));
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->Images().size(), 1u);
    const CAnimBitmap& face = *back->Images()[0];
    EXPECT_EQ(face.GetName(), CString(u"face"));
    EXPECT_EQ(face.Pixels().colour, pixels.colour);
    EXPECT_EQ(face.Settings().last_frame, 1);
    EXPECT_EQ(face.Settings().padding_top, 3);
    EXPECT_EQ(face.FrameCount(), 2);
    const SkinFontInfo& normal = back->GetFontInfo(CString(u"normal"));
    EXPECT_EQ(normal.family, CString(u"DejaVu Sans"));
    EXPECT_EQ(normal.styleBits, kStyleBold);
}
