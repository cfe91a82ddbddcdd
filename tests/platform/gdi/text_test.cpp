/*
 * Checks font selection, text measurement and text drawing on a device context. Each test makes a
 * Canvas, selects a font through SelectedFont, and then either compares measured sizes with each
 * other or inspects the drawn pixels, often through the box that Ink returns. Expected positions
 * mostly come from the metrics and extents of the selected font, so measuring and drawing have to
 * agree. The last test compares a page of mixed text with a golden picture.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/gdi/Text.h"
#include "tests/platform/gdi/Canvas.h"

namespace {
using namespace vn::gdi;
using vn::gdi::test::Canvas;
using vn::gdi::test::Golden;

// Text is anti-aliased: goldens allow a little drift between font library
// versions.
constexpr vn::testkit::GoldenOptions kTextTolerance{24, 0.01};

// The height is passed negative, which asks for that many pixels per em rather than for the height
// of the whole cell. The caller owns the font; the tests hand it to a SelectedFont.
HFONT Dejavu(int pixels, LONG weight = FW_NORMAL, bool italic = false, bool underline = false)
{
    return CreateFont(-pixels, 0, 0, 0, weight, italic, underline, 0, ANSI_CHARSET, 0, 0, 0, 0, u"DejaVu Sans");
}

// Keeps a font selected for one scope and owns it. The device context must outlive this object, so
// declare the Canvas first. Several on one context must end in reverse order, as nested scopes and
// locals do, because each puts back the font it found.
class SelectedFont {
public:
    SelectedFont(HDC dc, HFONT font) : dc_(dc), font_(font), old_(SelectObject(dc, font)) {}
    ~SelectedFont()
    {
        // The old font goes back first, so that the font is no longer selected when it is deleted.
        SelectObject(dc_, old_);
        DeleteObject(font_);
    }

private:
    HDC dc_;
    HFONT font_;
    HFONT old_;
};

// The box of pixels that are not the background.
RECT Ink(const Canvas& c, std::uint32_t background = 0xFFFFFF)
{
    // The box starts inside out, so the first inked pixel sets all four edges. Right and bottom
    // are exclusive: a single pixel at (3, 4) gives {3, 4, 4, 5}. A canvas without ink returns the
    // starting values, with right and bottom at -1.
    RECT r{c.Width(), c.Height(), -1, -1};
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x)
            if (c.At(x, y) != background) {
                r.left = std::min<LONG>(r.left, x);
                r.top = std::min<LONG>(r.top, y);
                r.right = std::max<LONG>(r.right, x + 1);
                r.bottom = std::max<LONG>(r.bottom, y + 1);
            }
    return r;
}

TEST(Fonts, DejaVuSansIsMatchedAndMeasuredByItsWinMetrics)
{
    Canvas canvas(10, 10);
    SelectedFont f(canvas.dc(), Dejavu(12));
    EXPECT_EQ(GetTextFace(canvas.dc()), u"DejaVu Sans");
    TEXTMETRICW tm;
    ASSERT_TRUE(GetTextMetrics(canvas.dc(), &tm));
    // 1901 and 483 of 2048 units at 12 pixels per em.
    EXPECT_EQ(tm.tmAscent, 11);
    // 1901 * 12 / 2048 is 11.14 and rounds to 11, while 483 * 12 / 2048 is 2.83 and rounds to 3.
    EXPECT_EQ(tm.tmDescent, 3);
    EXPECT_EQ(tm.tmHeight, 14);
    // The internal leading is what the cell has beyond the em: 14 - 12 = 2.
    EXPECT_EQ(tm.tmInternalLeading, 2);
    EXPECT_GT(tm.tmAveCharWidth, 4);
    EXPECT_GE(tm.tmMaxCharWidth, tm.tmAveCharWidth);
    // A positive height asks for the cell height instead.
    SelectedFont cell(canvas.dc(), CreateFont(28, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"DejaVu Sans"));
    GetTextMetrics(canvas.dc(), &tm);
    EXPECT_EQ(tm.tmHeight, 28);
}

TEST(Fonts, UnknownAndSystemFacesFallBackToAnInstalledFamily)
{
    Canvas canvas(10, 10);
    for (const char16_t* face : {u"No Such Face Anywhere", u"MS Shell Dlg", u""}) {
        SelectedFont f(canvas.dc(), CreateFont(-12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, face));
        // Which family stands in depends on the machine, so the test only asks for some name and a
        // width above zero.
        EXPECT_FALSE(GetTextFace(canvas.dc()).empty()) << std::u16string(face).size();
        SIZE size;
        ASSERT_TRUE(GetTextExtentPoint32(canvas.dc(), u"Abc", &size));
        EXPECT_GT(size.cx, 0);
    }
    const std::vector<std::u16string> families = InstalledFontFamilies();
    EXPECT_NE(std::find(families.begin(), families.end(), u"DejaVu Sans"), families.end());
}

TEST(Extents, AreTheSumOfWholePixelAdvances)
{
    Canvas canvas(10, 10);
    for (int pixels : {9, 12, 16, 24}) {
        SelectedFont f(canvas.dc(), Dejavu(pixels));
        const std::u16string text = u"Level 0.500 dB";
        SIZE size;
        ASSERT_TRUE(GetTextExtentPoint32(canvas.dc(), text, &size));
        int sum = 0;
        for (char16_t c : text) {
            int w = 0;
            GetCharWidth32(canvas.dc(), c, c, &w);
            sum += w;
        }
        // Equality with the separate character widths means that no kerning and no fractions of a
        // pixel enter the extent. Code that adds up widths itself can rely on that.
        EXPECT_EQ(size.cx, sum) << pixels;
        TEXTMETRICW tm;
        GetTextMetrics(canvas.dc(), &tm);
        EXPECT_EQ(size.cy, tm.tmHeight);
        int fit = 0;
        std::vector<int> partial(text.size());
        // The limit of half the width only decides fit; partial is filled for the whole text, so
        // its last entry is the full extent. The entry at fit - 1 is the last that stays within
        // the limit and the one at fit the first beyond it. Half the width keeps both indexes
        // inside the vector.
        GetTextExtentExPoint(canvas.dc(), text, size.cx / 2, &fit, partial.data(), nullptr);
        EXPECT_EQ(partial.back(), size.cx);
        EXPECT_LE(partial[static_cast<std::size_t>(fit - 1)], size.cx / 2);
        EXPECT_GT(partial[static_cast<std::size_t>(fit)], size.cx / 2);
    }
    SIZE empty;
    GetTextExtentPoint32(canvas.dc(), u"", &empty);
    EXPECT_EQ(empty.cx, 0);
}

TEST(DrawText, AlignmentFlagsPlaceTheText)
{
    const RECT box{10, 10, 190, 50};
    struct Case {
        UINT format;
    };
    RECT left{}, centre{}, right{};
    for (UINT h : {DT_LEFT, DT_CENTER, DT_RIGHT}) {
        Canvas canvas(200, 60);
        SelectedFont f(canvas.dc(), Dejavu(14));
        SetBkMode(canvas.dc(), TRANSPARENT);
        // DrawText takes a pointer to the rectangle, so each round works on a copy and box stays
        // as the reference.
        RECT r = box;
        const int height = DrawText(canvas.dc(), u"Cutoff", &r, h | DT_SINGLELINE | DT_VCENTER);
        TEXTMETRICW tm;
        GetTextMetrics(canvas.dc(), &tm);
        // For vertically centred text the result runs from the top of the box to the bottom of the
        // text, not just over the text. A 16-pixel cell in the 40-pixel box gives 12 + 16 = 28.
        EXPECT_EQ(height, (40 - tm.tmHeight) / 2 + tm.tmHeight);
        const RECT ink = Ink(canvas);
        (h == DT_LEFT ? left : h == DT_CENTER ? centre : right) = ink;
        EXPECT_GE(ink.left, box.left);
        EXPECT_LE(ink.right, box.right);
    }
    // Glyphs need not fill their advance to the edge, hence the allowance of two pixels on either
    // side.
    EXPECT_LE(left.left, box.left + 2);
    EXPECT_GE(right.right, box.right - 2);
    EXPECT_LE(std::abs((centre.left - box.left) - (box.right - centre.right)), 2);
    // Vertically centred: the same room above and below within a pixel or two.
    EXPECT_LE(std::abs((centre.top - box.top) - (box.bottom - centre.bottom)), 4);
}

TEST(DrawText, CalcRectWordBreakAndPrefixes)
{
    Canvas canvas(200, 100);
    HDC dc = canvas.dc();
    SelectedFont f(dc, Dejavu(12));
    TEXTMETRICW tm;
    GetTextMetrics(dc, &tm);
    SIZE one;
    GetTextExtentPoint32(dc, u"one two", &one);
    RECT r{0, 0, 500, 0};
    // With DT_CALCRECT the rectangle is an output: right and bottom are set to the size of the
    // text, whatever was passed in.
    EXPECT_EQ(DrawText(dc, u"one two", &r, DT_CALCRECT | DT_SINGLELINE), tm.tmHeight);
    EXPECT_EQ(r, (RECT{0, 0, one.cx, tm.tmHeight}));
    // Broken between words to fit the width; a line end breaks too.
    RECT narrow{0, 0, one.cx + 2, 0};
    // The lines are "one two", "three" and "four". The right edge then shrinks from the width
    // given to that of the widest line, which the next check expects to be "one two".
    EXPECT_EQ(DrawText(dc, u"one two three\nfour", &narrow, DT_CALCRECT | DT_WORDBREAK), 3 * tm.tmHeight);
    EXPECT_EQ(narrow.right, one.cx);
    // Without the word break only line ends count.
    RECT lines{0, 0, 10, 0};
    // "\r\n" is a single line end, while a lone "\r" or "\n" is one each, so this makes four
    // lines. The width of 10 must not add more.
    EXPECT_EQ(DrawText(dc, u"a\r\nb\rc\nd", &lines, DT_CALCRECT), 4 * tm.tmHeight);
    // "&&" shows one "&"; a prefix is not measured.
    SIZE amp, plain;
    GetTextExtentPoint32(dc, u"A&B", &amp);
    GetTextExtentPoint32(dc, u"AB", &plain);
    RECT m{0, 0, 300, 0};
    // GetTextExtentPoint32 takes "&" literally, so it supplies the expected widths for the text as
    // DrawText shows it.
    DrawText(dc, u"A&&B", &m, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(m.right, amp.cx);
    DrawText(dc, u"&AB", &m, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(m.right, plain.cx);
    DrawText(dc, u"&AB", &m, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_GT(m.right, plain.cx);
    // The prefix underline lies under the first letter only.
    SetBkMode(dc, TRANSPARENT);
    RECT at{20, 20, 200, 60};
    DrawText(dc, u"&AB", &at, DT_SINGLELINE);
    SIZE a;
    GetTextExtentPoint32(dc, u"A", &a);
    int underline = -1;
    // Looks from the baseline down to the bottom of the cell for a row that is pure black across
    // the whole advance of the "A". The letter itself ends at the baseline, so such a row can only
    // be the underline.
    for (int y = 20 + tm.tmAscent; y < 20 + tm.tmHeight; ++y) {
        bool full = true;
        for (int x = 20; x < 20 + a.cx; ++x) full = full && canvas.At(x, y) == 0;
        if (full) underline = y;
    }
    ASSERT_GE(underline, 0);
    // Two pixels past the "A" the same row must be background again, or the line would run on
    // under the "B".
    EXPECT_EQ(canvas.At(20 + a.cx + 2, underline), 0xFFFFFFu);
}

TEST(TextOut, AlignmentAndTheCurrentPosition)
{
    Canvas canvas(200, 40);
    HDC dc = canvas.dc();
    SelectedFont f(dc, Dejavu(12));
    SetBkMode(dc, TRANSPARENT);
    SIZE size;
    GetTextExtentPoint32(dc, u"Hi", &size);
    SetTextAlign(dc, TA_RIGHT | TA_TOP);
    TextOut(dc, 100, 5, u"Hi");
    RECT ink = Ink(canvas);
    // With TA_RIGHT the x passed is the right end of the text, so the ink lies between 100 less
    // the extent and 100.
    EXPECT_LE(ink.right, 100);
    EXPECT_GE(ink.left, 100 - size.cx);
    SetTextAlign(dc, TA_LEFT | TA_TOP | TA_UPDATECP);
    MoveToEx(dc, 120, 5, nullptr);
    // Under TA_UPDATECP the coordinates passed here are ignored. The text starts at the current
    // position (120, 5) and moves it right by the extent, leaving y alone.
    TextOut(dc, 0, 0, u"Hi");
    POINT pos;
    GetCurrentPositionEx(dc, &pos);
    EXPECT_EQ(pos, (POINT{120 + size.cx, 5}));
    // An opaque background fills the whole text cell.
    Canvas cell(60, 30);
    SelectedFont g(cell.dc(), Dejavu(12));
    SetBkColor(cell.dc(), RGB(0, 0, 255));
    SetTextColor(cell.dc(), RGB(255, 255, 0));
    TextOut(cell.dc(), 3, 4, u"Hi");
    TEXTMETRICW tm;
    GetTextMetrics(cell.dc(), &tm);
    // Blue and yellow both differ from white, so Ink sees the filled cell and not just the
    // letters. The extent measured on the other canvas still applies because the font is the same.
    EXPECT_EQ(Ink(cell), (RECT{3, 4, 3 + size.cx, 4 + tm.tmHeight}));
}

TEST(Text, Golden)
{
    Canvas canvas(240, 200);
    HDC dc = canvas.dc();
    int y = 2;
    for (int pixels : {9, 12, 16, 24}) {
        SelectedFont f(dc, Dejavu(pixels));
        SetTextColor(dc, RGB(0, 0, 0));
        SetBkMode(dc, TRANSPARENT);
        TextOut(dc, 4, y, u"Cutoff 1.25 kHz - \u00C4\u00DF");
        TEXTMETRICW tm;
        GetTextMetrics(dc, &tm);
        // Each size starts below the cell of the one before, so the rows stack without overlap.
        y += tm.tmHeight;
    }
    {
        SelectedFont f(dc, Dejavu(12, FW_BOLD, true, true));
        SetBkMode(dc, OPAQUE);
        SetBkColor(dc, RGB(255, 255, 200));
        SetTextColor(dc, RGB(160, 0, 0));
        TextOut(dc, 4, y + 2, u"Bold italic underline");
    }
    {
        SelectedFont f(dc, Dejavu(11));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(0, 0, 128));
        const UINT formats[] = {DT_LEFT, DT_CENTER, DT_RIGHT};
        for (int i = 0; i < 3; ++i) {
            // The boxes are 74 wide and 78 apart, which leaves gaps of 4 between the frames:
            // 4..78, 82..156 and 160..234.
            RECT r{4 + i * 78, 110, 4 + i * 78 + 74, 130};
            FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
            DrawText(dc, u"&Tune", &r, formats[i] | DT_SINGLELINE | DT_VCENTER);
        }
        RECT para{4, 136, 120, 198};
        FrameRect(dc, &para, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
        DrawText(dc, u"Words wrap to the width of the box, and the last line is clipped away at the bottom.", &para,
                 DT_WORDBREAK);
        // The box is 110 pixels wide, too narrow for the text, so the golden shows the shortened
        // form.
        RECT ellipsis{126, 136, 236, 156};
        DrawText(dc, u"An ellipsis ends this long line", &ellipsis, DT_SINGLELINE | DT_END_ELLIPSIS);
    }
    auto check = vn::testkit::CheckGolden(canvas.ToImage(), Golden("text.png"), kTextTolerance);
    EXPECT_TRUE(check.ok) << check.message;
}

}  // namespace
