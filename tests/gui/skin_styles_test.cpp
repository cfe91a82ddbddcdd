// Skins on disk and their styles: "global.txt" lines, images looked for in
// the skin's folder and then in "default", the font cache and the scoped
// font selections.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <vector>

#include "gui/SkinFontSelector.h"
#include "gui/SkinList.h"
#include "gui/SkinStyleFile.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/Objects.h"
#include "platform/gdi/Text.h"
#include "platform/win/Files.h"
#include "testkit/MessageCapture.h"
#include "testkit/TempFolder.h"

namespace {

// The samples are read straight from the source tree, so VN_SOURCE_DIR must be a string literal
// set by the build, and the tree must still exist when the tests run.
const std::filesystem::path kSkins = std::filesystem::path(VN_SOURCE_DIR) / "tests/data/skins";

// The result ends in one slash, and each test gives SetRootFolder its folder in this form.
CString Root(const std::filesystem::path& folder)
{
    return CString(folder.u16string()) + CString(u"/");
}

// ASSERT_TRUE needs a function that returns void, and on failure it leaves only this helper: the
// test records the failure and goes on.
void Write(const std::filesystem::path& file, std::string_view text)
{
    std::filesystem::create_directories(file.parent_path());
    ASSERT_TRUE(
        vn::win::WriteWholeFile(file, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())));
}

// The styles that the lines make, with families as if these were installed.
std::vector<std::unique_ptr<SkinFontInfo>> StylesOf(std::u16string_view text)
{
    // A fixed list keeps the expected families independent of the fonts on the machine that runs
    // the tests.
    static const std::vector<std::u16string> installed{u"Arial", u"DejaVu Sans", u"Tahoma"};
    std::vector<std::unique_ptr<SkinFontInfo>> styles;
    // Takes the keys that come before the first FONT_CATEGORY line. It lives for one call, so
    // nothing carries over from one text to the next.
    SkinFontInfo scratch;
    std::u16string_view rest = text;
    // An empty text gives no styles, and a newline at the very end adds no further empty line.
    // Blank lines in between are passed on as empty ones.
    while (!rest.empty()) {
        const size_t end = rest.find(u'\n');
        ApplyStyleLine(rest.substr(0, end), installed, styles, scratch);
        // The last line has no newline, and substr(0, npos) has already taken all of it. The loop
        // must end here: npos + 1 wraps to 0, so remove_prefix would drop nothing and the same
        // line would be applied for ever.
        if (end == std::u16string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return styles;
}

}  // namespace

TEST(SkinStyleFile, TokensSplitAtBlanksAndCommasUnlessQuoted)
{
    struct Case {
        std::u16string_view line;
        std::vector<std::u16string> tokens;
    };
    // Three edges are easy to break. A quote that is never closed is dropped, and its words split
    // as usual. A semicolon outside quotes ends the line, so a pure comment gives no tokens. A tab
    // is no blank: the last line stays one token, and only its trailing carriage return goes.
    for (const Case& c :
         {Case{u"font-size 12", {u"font-size", u"12"}},
          Case{u"  font-family Foo,Bar ,  Baz", {u"font-family", u"Foo", u"Bar", u"Baz"}},
          Case{u"font-family 'Times New Roman', \"A, B\"", {u"font-family", u"Times New Roman", u"A, B"}},
          Case{u"font-size 12 ; twelve pixels", {u"font-size", u"12"}}, Case{u"; only a comment", {}},
          Case{u"FONT_CATEGORY 'open quote", {u"FONT_CATEGORY", u"open", u"quote"}},
          Case{u"font-color\t#00FF00\r", {u"font-color\t#00FF00"}}}) {
        SCOPED_TRACE(std::string(CString(c.line).ToUtf8()));
        EXPECT_EQ(SplitStyleLine(c.line), c.tokens);
    }
}

// Each case puts its lines after a fresh category and compares the whole style, so a key that
// changes a field it should leave alone fails as well.
TEST(SkinStyleFile, KeysShapeTheCurrentStyle)
{
    struct Case {
        const char16_t* lines;  // after FONT_CATEGORY "Heading 1"
        CString family;
        int size;
        int colour;
        int background;
        int bits;
    };
    // A new style is transparent. The background-color case expects 0 bits, since setting a
    // background clears this one.
    const int kNew = kStyleTransparent;
    // Keys match by exact case, so "Font-Size 40" changes nothing, while values such as "Right" or
    // "Light" match in either case. The first installed family wins and takes its installed
    // spelling; with none installed Arial stays. Repeated text-align lines add their bits up,
    // which is why Right and centre are both set. Weights split at 300 and 550: 300 is light, 301
    // to 550 plain, 551 bold, and 0 counts as plain. A hex colour is read as one number, so
    // #0000FF is 255.
    for (const Case c : {
             Case{u"", CString(u"Arial"), 12, 0xffffff, -1, kNew},
             Case{u"font-family Foo, Tahoma, Arial", CString(u"Tahoma"), 12, 0xffffff, -1, kNew},
             Case{u"font-family Foo, Bar", CString(u"Arial"), 12, 0xffffff, -1, kNew},
             Case{u"font-family 'dejavu sans'", CString(u"DejaVu Sans"), 12, 0xffffff, -1, kNew},
             Case{u"font-size 17", CString(u"Arial"), 17, 0xffffff, -1, kNew},
             Case{u"font-color #0000FF", CString(u"Arial"), 12, 0xff, -1, kNew},
             Case{u"font-color 255", CString(u"Arial"), 12, 255, -1, kNew},
             Case{u"font-color #FF0000", CString(u"Arial"), 12, 0xff0000, -1, kNew},
             Case{u"background-color #102030", CString(u"Arial"), 12, 0xffffff, 0x102030, 0},
             Case{u"text-align Right\ntext-align centre", CString(u"Arial"), 12, 0xffffff, -1,
                  kNew | kStyleRight | kStyleCentred},
             Case{u"text-align left", CString(u"Arial"), 12, 0xffffff, -1, kNew},
             Case{u"text-decoration Underline\nfont-style italic", CString(u"Arial"), 12, 0xffffff, -1,
                  kNew | kStyleUnderline | kStyleItalic},
             Case{u"font-weight 300", CString(u"Arial"), 12, 0xffffff, -1, kNew | kStyleLight},
             Case{u"font-weight 301", CString(u"Arial"), 12, 0xffffff, -1, kNew},
             Case{u"font-weight 550", CString(u"Arial"), 12, 0xffffff, -1, kNew},
             Case{u"font-weight 551", CString(u"Arial"), 12, 0xffffff, -1, kNew | kStyleBold},
             Case{u"font-weight bold", CString(u"Arial"), 12, 0xffffff, -1, kNew | kStyleBold},
             Case{u"font-weight Light", CString(u"Arial"), 12, 0xffffff, -1, kNew | kStyleLight},
             Case{u"font-weight 0", CString(u"Arial"), 12, 0xffffff, -1, kNew},
             Case{u"FONT_CATEGORY\nfont-family", CString(u"Arial"), 12, 0xffffff, -1, kNew},
             Case{u"Font-Size 40\nsomething else", CString(u"Arial"), 12, 0xffffff, -1, kNew},
         }) {
        SCOPED_TRACE(std::string(CString(c.lines).ToUtf8()));
        // The size 99 stands before the category, so the expected 12 shows that a new style starts
        // from the defaults and not from the keys read earlier.
        const auto styles = StylesOf(std::u16string(u"font-size 99\nFONT_CATEGORY \"Heading 1\"\n") + c.lines);
        ASSERT_EQ(styles.size(), 1u) << "the line before the category went to a scratch style";
        const SkinFontInfo& s = *styles[0];
        // The category was written "Heading 1": names are stored in lower case.
        EXPECT_EQ(s.name, CString(u"heading 1"));
        EXPECT_EQ(s.family, c.family);
        EXPECT_EQ(s.size, c.size);
        EXPECT_EQ(s.colour, c.colour);
        EXPECT_EQ(s.backgroundColour, c.background);
        EXPECT_EQ(s.styleBits, c.bits);
    }
    // A key that takes a value, without one, stops the skin.
    for (const char16_t* key : {u"font-size", u"font-color", u"background-color", u"text-align", u"text-decoration",
                                u"font-style", u"font-weight"}) {
        SCOPED_TRACE(std::string(CString(key).ToUtf8()));
        // The semicolon cuts the rest off, so the key is the only token left. FONT_CATEGORY and
        // font-family are not in this list because the cases above show that they may stand
        // without a value.
        EXPECT_THROW(StylesOf(std::u16string(u"FONT_CATEGORY x\n") + key + u" ; no value"), std::invalid_argument);
    }
}

TEST(SkinStyleFile, CategoriesAreFoundByNumberAndNamesExactly)
{
    SkinList list;
    list.SetRootFolder(Root(kSkins));
    SkinInfo skin(CString(u"panel"), 0, &list);  // no file of its own: the default one
    ASSERT_EQ(skin.Styles().size(), 2u);
    const SkinFontInfo& heading = skin.GetCategoryFontInfo(kFontHeading1);
    EXPECT_EQ(heading.name, CString(u"heading 1"));
    EXPECT_EQ(heading.family, CString(u"DejaVu Sans")) << "the first installed family of the line";
    EXPECT_EQ(heading.colour, 0x0000FF) << "#0000FF: red, in the low byte";
    // Names are stored in lower case and compared exactly, so "Heading 1" finds nothing. The
    // answer is then an unnamed style with the default family, not an error.
    EXPECT_EQ(skin.GetFontInfo(CString(u"Heading 1")).name, CString()) << "by name, case counts";
    EXPECT_EQ(skin.GetFontInfo(CString(u"Heading 1")).family, CString(u"Arial"));
    EXPECT_EQ(skin.GetCategoryFontInfo(kFontNormal).size, 11);
    EXPECT_EQ(skin.GetCategoryFontInfo(42).size, 11) << "out of range: normal";
    EXPECT_EQ(FontCategoryName(kFontUser3), CString(u"user 3"));
    // A skin with a broken file of its own: refused with the reason.
    vn::testkit::TempFolder folder;
    // The second line has a key without its value, and the exception it causes leaves through the
    // constructor of SkinInfo.
    Write(folder / "bad" / "global.txt", "FONT_CATEGORY a\nfont-size\n");
    // The new root holds nothing but the folder "bad", so the skin "other" below finds neither a
    // file of its own nor a default one.
    list.SetRootFolder(Root(folder.Path()));
    EXPECT_THROW(SkinInfo(CString(u"bad"), 0, &list), std::invalid_argument);
    EXPECT_TRUE(SkinInfo(CString(u"other"), 0, &list).Styles().empty()) << "no file at all: no styles";
}

TEST(SkinImages, ImagesComeFromTheSkinsFolderThenDefaultAndAreCachedByNameAndKind)
{
    SkinList list;
    list.SetRootFolder(Root(kSkins));
    SkinInfo panel(CString(u"panel"), 0, &list);
    // Catches the message boxes, so that a failed load can be counted and its text compared.
    vn::testkit::MessageCapture boxes;
    // Its own knob (other colours than the default one), whatever extension is asked for.
    const SharedRef<CAnimBitmap> knob = panel.GetBitmap(CString(u"knob.bmp"), kSkinColourImage);
    ASSERT_TRUE(knob);
    const SharedRef<CAnimBitmap> again = panel.GetBitmap(CString(u"knob.png"), kSkinColourImage);
    EXPECT_EQ(again.get(), knob.get());
    // One reference each for knob and again, and one for the skin's cache. The extension is no
    // part of the key: "knob.bmp" and "knob.png" share one entry.
    EXPECT_EQ(knob->GetReferenceCount(), 3);
    const SharedRef<CAnimBitmap> mask = panel.GetBitmap(CString(u"knob"), kSkinMaskImage);
    ASSERT_TRUE(mask);
    // The kind is part of the key, so the same name gives a separate mask image.
    EXPECT_NE(mask.get(), knob.get());
    // An image only the default skin has, with its description.
    const SharedRef<CAnimBitmap> led = panel.GetBitmap(CString(u"led"), kSkinColourImage);
    ASSERT_TRUE(led);
    EXPECT_EQ(led->FrameCount(), 2);
    EXPECT_EQ(boxes.Count(), 0u);
    // Nowhere: reported once for the name and kind.
    EXPECT_FALSE(panel.GetBitmap(CString(u"gone.bmp"), kSkinColourImage));
    ASSERT_EQ(boxes.Count(), 1u);
    // The path reported is the last place looked in, the default folder, and not the skin's own.
    EXPECT_EQ(boxes.Last().text,
              u"Error Loading Image.  Check this file exists: " + (kSkins / "default/gone.bmp").u16string());
    // The failure is cached under the name without its extension, so "gone" meets the entry of
    // "gone.bmp" and shows no second box.
    EXPECT_FALSE(panel.GetBitmap(CString(u"gone"), kSkinColourImage));
    EXPECT_EQ(boxes.Count(), 1u);
    EXPECT_FALSE(panel.GetBitmap(CString(u"gone"), kSkinMaskImage));
    EXPECT_EQ(boxes.Count(), 2u);
    // A file that is no picture: no pixels, no message, asked once.
    EXPECT_FALSE(panel.GetBitmap(CString(u"broken"), kSkinColourImage));
    EXPECT_EQ(boxes.Count(), 2u);
    // Failed loads take an entry too: knob, led, gone and broken in colour, and knob and gone as
    // masks, make six.
    EXPECT_EQ(panel.Images().size(), 6u);
    // A skin named "global" takes its images straight from the root folder.
    SkinInfo global(CString(u"global"), 0, &list);
    EXPECT_TRUE(global.GetBitmap(CString(u"default/led.bmp"), kSkinColourImage));
    // An absolute name is taken as it is.
    SkinInfo any(CString(u"none"), 0, &list);
    EXPECT_TRUE(any.GetBitmap(CString((kSkins / "panel/knob.bmp").u16string()), kSkinColourImage));
}

// The cache drops fonts in the order they were made, not by last use, and a dropped font lives on
// for as long as someone shares it.
TEST(SkinFonts, TheCacheKeepsElevenFontsAndAWindowKeepsItsOwn)
{
    // The styles below are given no list of their own and their fonts are counted in this global
    // one. It is therefore cleared first, so that fonts from earlier tests don't count, and again
    // at the end.
    SkinList& list = GetSkinList();
    list.Clear();
    std::vector<std::unique_ptr<SkinFontInfo>> held;
    // Twelve styles that differ in size alone, 8 to 19, so each needs a font of its own: one more
    // than the cache keeps.
    for (int i = 0; i < 12; ++i)
        held.push_back(std::make_unique<SkinFontInfo>(CString(u"s"), CString(u"DejaVu Sans"), 8 + i, 0));
    auto style = [&](int i) -> SkinFontInfo& { return *held[static_cast<size_t>(i)]; };
    // Holding this share keeps the first font alive after the cache drops it. The handle checks
    // below rely on that: a font that had been freed could give its handle value to a new one.
    const std::shared_ptr<CFont> first = style(0).ShareFont();
    const vn::gdi::HGDIOBJ first_handle = first->GetSafeHandle();
    // Counted after the first font was made, so the next ten sizes account for exactly ten more
    // objects.
    const std::size_t objects = vn::gdi::LiveObjectCount();
    for (int i = 1; i < 11; ++i) (void)style(i).GetFont();
    EXPECT_EQ(list.FontCount(), 11u);
    // A hit keeps its place; the twelfth distinct font drops the oldest.
    EXPECT_EQ(style(0).GetFont()->GetSafeHandle(), first_handle);
    // Still only ten more, so asking for style 0 again made no new font.
    EXPECT_EQ(vn::gdi::LiveObjectCount(), objects + 10);
    (void)style(11).GetFont();
    EXPECT_EQ(list.FontCount(), 11u);
    EXPECT_NE(style(0).GetFont()->GetSafeHandle(), first_handle) << "made anew";
    // The font handed out before still works for whoever kept it.
    vn::gdi::LOGFONTW log;
    EXPECT_EQ(vn::gdi::GetObject(first_handle, sizeof log, &log), static_cast<int>(sizeof log));
    // A negative height asks GDI for the character height without internal leading, so size 8
    // becomes -8.
    EXPECT_EQ(log.lfHeight, -8);
    // Styles that differ only in bits that make no other font share it.
    SkinFontInfo opaque(style(11).name, style(11).family, style(11).size, 0);
    // The assignment replaces all the bits, so this style is centred and no longer transparent.
    // Neither bit goes into the font, and both styles get the same object.
    opaque.styleBits = kStyleCentred;
    EXPECT_EQ(opaque.GetFont(), style(11).GetFont());
    SkinFontInfo bold(style(11).name, style(11).family, style(11).size, 0);
    bold.styleBits = kStyleBold | kStyleLight;
    EXPECT_NE(bold.GetFont(), style(11).GetFont());
    vn::gdi::GetObject(bold.GetFont()->GetSafeHandle(), sizeof log, &log);
    EXPECT_EQ(log.lfWeight, 300) << "light wins over bold";
    EXPECT_GT(style(11).GetCharSize().cx, 0);
    list.Clear();
}

// Maps the five generic names to a face and a family; other names pass through as the face with
// family 0. The match is by exact case, so "Serif" is taken for an ordinary face name.
TEST(SkinFonts, GenericFamilyNamesNameAFaceAndAFamily)
{
    struct Case {
        const char16_t* family;
        const char16_t* face;
        // As in GDI, the family sits in the upper four bits and the pitch in the lower ones, so
        // each generic name gives a multiple of 16.
        int pitch_and_family;
    };
    for (const Case c : {Case{u"serif", u"Times New Roman", 16}, Case{u"sans-serif", u"Arial", 32},
                         Case{u"cursive", u"Zapf-Chancery", 64}, Case{u"fantasy", u"Western", 80},
                         Case{u"monospace", u"Courier New", 48}, Case{u"Serif", u"Serif", 0},
                         Case{u"DejaVu Sans", u"DejaVu Sans", 0}}) {
        SkinFontInfo style(CString(), CString(c.family), 14, 0);
        style.styleBits = kStyleItalic | kStyleUnderline;
        const vn::gdi::LOGFONTW log = StyleLogFont(style);
        EXPECT_EQ(std::u16string(log.lfFaceName.data()), c.face);
        EXPECT_EQ(log.lfPitchAndFamily, c.pitch_and_family);
        EXPECT_EQ(log.lfHeight, -14);
        EXPECT_EQ(log.lfItalic, 1);
        EXPECT_EQ(log.lfUnderline, 1);
    }
}

TEST(SkinFonts, SelectorsSetTheStyleAndPutTheContextBack)
{
    SkinList list;
    list.SetRootFolder(Root(kSkins));
    SkinInfo skin(CString(u"default"), 0, &list);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    // These starting values differ from what the selectors set, so a value that was not put back
    // shows.
    dc.SetTextColor(vn::gdi::RGB(1, 2, 3));
    dc.SetBkColor(vn::gdi::RGB(4, 5, 6));
    dc.SetBkMode(vn::gdi::OPAQUE);
    dc.SetTextAlign(vn::gdi::TA_BOTTOM);
    struct Case {
        bool by_category;
        // By category, -1 takes the style's own alignment, here centred; by name it gives 0. Other
        // values are used as they stand, so 0 overrides the centring.
        int alignment;
        int mode;
        unsigned align;
        vn::gdi::COLORREF background;
    };
    // "normal" has a white background and is centred; by name it is drawn
    // without the background.
    for (const Case c :
         {Case{true, -1, vn::gdi::OPAQUE, vn::gdi::TA_CENTER, vn::gdi::RGB(255, 255, 255)},
          Case{true, 0, vn::gdi::OPAQUE, 0, vn::gdi::RGB(255, 255, 255)},
          Case{false, -1, vn::gdi::TRANSPARENT, 0, vn::gdi::RGB(4, 5, 6)},
          Case{false, vn::gdi::TA_RIGHT, vn::gdi::TRANSPARENT, vn::gdi::TA_RIGHT, vn::gdi::RGB(4, 5, 6)}}) {
        SCOPED_TRACE(c.by_category ? "category" : "name");
        std::unique_ptr<SkinFontSelector> selector =
            c.by_category ? std::make_unique<SkinFontSelector>(&skin, dc, kFontNormal, c.alignment)
                          : std::make_unique<SkinFontSelector>(&skin, dc, CString(u"normal"), c.alignment);
        EXPECT_EQ(dc.GetTextColor(), vn::gdi::RGB(255, 0, 0));
        EXPECT_EQ(dc.GetBkMode(), c.mode);
        EXPECT_EQ(dc.GetTextAlign(), c.align);
        EXPECT_EQ(dc.GetBkColor(), c.background);
        // Restore gets the same context that the constructor changed, and the four checks after it
        // must hold before the next round selects again.
        selector->Restore(dc);
        EXPECT_EQ(dc.GetTextColor(), vn::gdi::RGB(1, 2, 3));
        EXPECT_EQ(dc.GetBkColor(), vn::gdi::RGB(4, 5, 6));
        EXPECT_EQ(dc.GetBkMode(), vn::gdi::OPAQUE);
        EXPECT_EQ(dc.GetTextAlign(), vn::gdi::TA_BOTTOM);
    }
    SkinFontSelector none(nullptr, dc, kFontHeading2, -1);
    EXPECT_EQ(dc.GetTextColor(), vn::gdi::RGB(0, 0, 0)) << "no skin: the default style";
    none.Restore(dc);
}
