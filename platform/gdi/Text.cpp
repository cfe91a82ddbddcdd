/*
 * Lays out, measures and draws UTF-16 text with the font selected in a device context. FindDC
 * resolves the handle and FontOf the font; the work then runs on the realized font's metrics and
 * glyph advances. Both drawing paths, ExtTextOut and DrawText, end in DrawRun, which paints
 * background, glyphs and font lines through a clip region. DrawText first has Formatter split the
 * string into lines of units that remember their prefix underline. Positions stay in the context's
 * coordinates until BeginDraw supplies the offset to the surface.
 */
#include "platform/gdi/Text.h"

#include <algorithm>

#include "platform/gdi/FontEngine.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/Raster.h"
#include "platform/text/Utf.h"

namespace vn::gdi {
using namespace detail;

namespace {

constexpr int kTabStopChars = 8;  // tab stops every eight average character widths

// Realizes the font on first use and keeps the result on the font object, so later calls with the
// same object skip that work. The returned reference points into that object and is good only
// while the object keeps its realized font.
RealizedFont& FontOf(DeviceContext& dc)
{
    FontObject* font = dc.state.font.get();
    // With no font selected, the stock system font is stored in the context state, not just used
    // once, so the state holds a reference to it and the next call finds it there.
    if (!font) {
        dc.state.font = StockFont(SYSTEM_FONT);
        font = dc.state.font.get();
    }
    if (!font->realized) font->realized = Realize(font->log);
    return *font->realized;
}

// Fills the half-open rectangle row by row: the bottom row is left out, and a rectangle with top
// at or below bottom paints no rows.
void FillSurface(Surface& s, const Region& clip, const RECT& r, std::uint32_t pixel)
{
    SpanWriter writer(s, clip, pixel, R2_COPYPEN);
    for (int y = r.top; y < r.bottom; ++y) writer.Span(y, r.left, r.right);
}

// Glyph advances of each UTF-16 unit (the second unit of a pair gets 0).
std::vector<int> AdvancesOf(RealizedFont& font, std::u16string_view text)
{
    std::vector<int> out(text.size(), 0);
    for (std::size_t i = 0; i < text.size();) {
        // NextCodePoint moves i past one or two units, so the start is kept to put the advance on
        // the first unit. A letter followed by a surrogate pair could give 7, 12, 0: the list
        // stays as long as the text and its sum is the run's width.
        const std::size_t at = i;
        out[at] = font.GlyphFor(vn::text::NextCodePoint(text, i)).advance;
    }
    return out;
}

// Draws one run with its pen at (x, baseline) in surface coordinates.
void DrawRun(DrawTarget& t, RealizedFont& font, const Region& clip, int x, int baseline, std::u16string_view text,
             const std::vector<int>& advances, bool opaque)
{
    const TEXTMETRICW& tm = font.metrics;
    // The width comes from the advances rather than from the font, so background, underline and
    // strikeout follow spacing supplied by the caller.
    int width = 0;
    for (int a : advances) width += a;
    const DcState& st = t.dc->state;
    // The cell reaches from the ascent above the baseline to the descent below it. It must be
    // filled before the glyphs, or it would cover them.
    if (opaque) {
        FillSurface(*t.surface, clip, RECT{x, baseline - tm.tmAscent, x + width, baseline + tm.tmDescent},
                    ColorToPixel(st.bkColor));
    }
    const std::uint32_t color = ColorToPixel(st.textColor);
    DrawGlyphs(*t.surface, clip, font, x, baseline, text, advances.data(), color);
    if (tm.tmUnderlined) {
        const int y = baseline + font.underlineOffset;
        FillSurface(*t.surface, clip, RECT{x, y, x + width, y + font.underlineThickness}, color);
    }
    if (tm.tmStruckOut) {
        const int y = baseline - font.strikeoutOffset;
        FillSurface(*t.surface, clip, RECT{x, y, x + width, y + font.strikeoutThickness}, color);
    }
}

}  // namespace

// Works in three steps: resolve the pen start and baseline from the alignment, move the current
// position if asked, then draw. When `advances` is given, text.size() entries are read from it.
bool ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rect, std::u16string_view text,
                const int* advances) noexcept
{
    DeviceContext* dc = FindDC(hdc);
    if (!dc) return false;
    try {
        RealizedFont& font = FontOf(*dc);
        std::vector<int> adv = advances ? std::vector<int>(advances, advances + text.size()) : AdvancesOf(font, text);
        int width = 0;
        for (int a : adv) width += a;
        DcState& st = dc->state;
        // With TA_UPDATECP the x and y arguments are ignored. The position has to be read here,
        // before it is moved further down.
        if (st.textAlign & TA_UPDATECP) {
            x = st.position.x;
            y = st.position.y;
        }
        int start = x;
        switch (st.textAlign & TA_HORIZONTAL_MASK) {
        case TA_RIGHT:
            start = x - width;
            break;
        case TA_CENTER:
            // Integer halving: a 15 pixel run centred on x = 100 starts at 93.
            start = x - width / 2;
            break;
        default:
            break;
        }
        // The default is top alignment, where y is the top of the cell and the baseline lies one
        // ascent lower.
        int baseline = y + font.metrics.tmAscent;
        switch (st.textAlign & TA_VERTICAL_MASK) {
        case TA_BASELINE:
            baseline = y;
            break;
        case TA_BOTTOM:
            baseline = y - font.metrics.tmDescent;
            break;
        default:
            break;
        }
        // Left-aligned text leaves the position at its right end and right-aligned text at its
        // left end, so the next run joins on; centred text leaves it alone. This comes before
        // BeginDraw, so the position advances even when there is no target to draw on.
        if (st.textAlign & TA_UPDATECP) {
            if ((st.textAlign & TA_HORIZONTAL_MASK) == TA_LEFT)
                st.position.x += width;
            else if ((st.textAlign & TA_HORIZONTAL_MASK) == TA_RIGHT)
                st.position.x -= width;
        }
        DrawTarget t = BeginDraw(hdc);
        if (!t) return true;
        // A copy, because ETO_CLIPPED narrows the clip for the text only, while the opaque fill
        // below uses the target's own clip.
        Region clip = *t.clip;
        if (rect) {
            // The rectangle is taken normalised, as the platform does.
            RECT r = OffsetRectBy(*rect, t.offset.x, t.offset.y);
            if (r.left > r.right) std::swap(r.left, r.right);
            if (r.top > r.bottom) std::swap(r.top, r.bottom);
            if (options & ETO_OPAQUE) FillSurface(*t.surface, *t.clip, r, ColorToPixel(st.bkColor));
            if (options & ETO_CLIPPED) clip &= r;
        }
        DrawRun(t, font, clip, start + t.offset.x, baseline + t.offset.y, text, adv, st.bkMode == OPAQUE);
        return true;
    } catch (...) {
        // The function is noexcept, so an exception such as a failed allocation must end here. The
        // current position may already have moved by then.
        return false;
    }
}

bool TextOut(HDC hdc, int x, int y, std::u16string_view text) noexcept
{
    return ExtTextOut(hdc, x, y, 0, nullptr, text, nullptr);
}

namespace {

// One unit of formatted text: a character and whether it carries the
// prefix underline.
struct Unit {
    char16_t ch;
    bool underline;
};

// One output line after wrapping and ellipsis; `width` is measured from `units` as they finally
// stand.
struct FormattedLine {
    std::vector<Unit> units;
    int width = 0;
};

// Turns a string into lines for one font, set of DT_ flags and box width. Lines is the entry:
// Prefixed resolves the prefixes, AddParagraph wraps, and Finish cuts out and measures a line. It
// holds a reference to the font, which must outlive it.
class Formatter {
public:
    Formatter(RealizedFont& font, UINT format, int limit) : font_(font), format_(format), limit_(limit)
    {
        // At least 1, because Advance divides by the tab width.
        tabWidth_ = std::max(1, kTabStopChars * font.metrics.tmAveCharWidth);
    }

    // Width of units[from, to) set at the start of a line.
    int Measure(const std::vector<Unit>& units, std::size_t from, std::size_t to) const
    {
        int x = 0;
        for (std::size_t i = from; i < to; ++i) x += Advance(units[i].ch, x);
        return x;
    }
    int Advance(char16_t ch, int x) const
    {
        // A tab reaches to the next stop strictly beyond x. With stops every 48 pixels, x = 50
        // gives 46, and x = 48 gives a full 48. The result depends on x, so widths containing tabs
        // must be measured from the line's start.
        if (ch == u'\t' && (format_ & DT_EXPANDTABS)) return (x / tabWidth_ + 1) * tabWidth_ - x;
        if (vn::text::IsHighSurrogate(ch) || vn::text::IsLowSurrogate(ch)) return 0;  // pairs: see Advances
        return font_.GlyphFor(ch).advance;
    }
    // Advances per unit, pairs measured as one character on their first unit.
    std::vector<int> Advances(const std::vector<Unit>& units) const
    {
        // The characters are gathered into a string again so that NextCodePoint can see both
        // halves of a pair.
        std::u16string text;
        for (const Unit& u : units) text.push_back(u.ch);
        std::vector<int> out(text.size(), 0);
        int x = 0;
        for (std::size_t i = 0; i < text.size();) {
            const std::size_t at = i;
            const char32_t cp = vn::text::NextCodePoint(text, i);
            const int a = (cp == U'\t' && (format_ & DT_EXPANDTABS)) ? Advance(u'\t', x) : font_.GlyphFor(cp).advance;
            out[at] = a;
            x += a;
        }
        return out;
    }

    // Prefixes are resolved over the whole text before it is split. With DT_SINGLELINE, line-end
    // characters stay in the one line as ordinary units.
    std::vector<FormattedLine> Lines(std::u16string_view text) const
    {
        std::vector<Unit> all = Prefixed(text);
        std::vector<FormattedLine> lines;
        if (format_ & DT_SINGLELINE) {
            AddParagraph(all, 0, all.size(), lines);
            return lines;
        }
        std::size_t start = 0;
        // Running one step past the last unit closes the final paragraph. Empty text therefore
        // gives one empty line, and text ending in a line break gets an empty line after it.
        for (std::size_t i = 0; i <= all.size(); ++i) {
            if (i < all.size() && all[i].ch != u'\r' && all[i].ch != u'\n') continue;
            AddParagraph(all, start, i, lines);
            // CR LF counts as one break: in "a\r\nb" the paragraphs are units 0 to 1 and 3 to 4,
            // ends excluded.
            if (i < all.size() && all[i].ch == u'\r' && i + 1 < all.size() && all[i + 1].ch == u'\n') ++i;
            start = i + 1;
        }
        return lines;
    }

private:
    // Drops each prefix mark and flags the character after it: "&File" becomes "File" with F
    // underlined, and "&&" one plain ampersand. DT_HIDEPREFIX still removes the marks but sets no
    // underline.
    std::vector<Unit> Prefixed(std::u16string_view text) const
    {
        std::vector<Unit> out;
        out.reserve(text.size());
        const bool prefixes = !(format_ & DT_NOPREFIX);
        const bool show = !(format_ & DT_HIDEPREFIX);
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (prefixes && text[i] == u'&') {
                if (i + 1 >= text.size()) break;  // a lone final prefix shows nothing
                ++i;
                out.push_back(Unit{text[i], show && text[i] != u'&'});
                continue;
            }
            out.push_back(Unit{text[i], false});
        }
        return out;
    }

    static bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

    // Greedy wrapping: words are added while the line, measured from its first word, stays within
    // the limit. Blanks at a wrap point belong to neither line. A word wider than the limit keeps
    // a line to itself unless DT_EDITCONTROL allows breaking it.
    void AddParagraph(const std::vector<Unit>& u, std::size_t from, std::size_t to,
                      std::vector<FormattedLine>& lines) const
    {
        if (!(format_ & DT_WORDBREAK) || (format_ & DT_SINGLELINE) || limit_ <= 0) {
            lines.push_back(Finish(u, from, to));
            return;
        }
        const std::size_t before = lines.size();
        std::size_t lineStart = from;
        std::size_t i = from;
        std::size_t lineEnd = from;  // end of the last word placed on the line
        bool any = false;
        while (i < to) {
            std::size_t wordStart = i;
            while (wordStart < to && IsBlank(u[wordStart].ch)) ++wordStart;
            if (wordStart >= to) break;
            std::size_t wordEnd = wordStart;
            while (wordEnd < to && !IsBlank(u[wordEnd].ch)) ++wordEnd;
            if (!any) {
                // The first word starts the line (blanks before it dropped).
                lineStart = wordStart;
                if (Measure(u, wordStart, wordEnd) > limit_ && (format_ & DT_EDITCONTROL)) {
                    // Break inside the word, at least one unit per line.
                    std::size_t cut = wordStart + 1;
                    while (cut < wordEnd && Measure(u, wordStart, cut + 1) <= limit_) ++cut;
                    lines.push_back(Finish(u, wordStart, cut));
                    // The rest of the word is taken up again as a first word, so a very long word
                    // is cut repeatedly. Taking at least one unit guarantees that the loop
                    // advances.
                    i = cut;
                    continue;
                }
                lineEnd = wordEnd;
                any = true;
                i = wordEnd;
                continue;
            }
            if (Measure(u, lineStart, wordEnd) <= limit_) {
                lineEnd = wordEnd;
                i = wordEnd;
                continue;
            }
            // With a limit of 50, a word of 30, a blank of 5 and a word of 20 make 55, so the line
            // ends after the first word. Resetting i to the second word lets it open the next
            // line.
            lines.push_back(Finish(u, lineStart, lineEnd));
            any = false;
            i = wordStart;
        }
        if (any) lines.push_back(Finish(u, lineStart, lineEnd));
        // An empty or blank paragraph is one empty line.
        if (lines.size() == before) lines.push_back(FormattedLine{});
    }

    // Copies the units out and measures them. With DT_END_ELLIPSIS, units are dropped from the end
    // until the rest plus three dots fits; in a box narrower than the dots only the dots remain.
    FormattedLine Finish(const std::vector<Unit>& u, std::size_t from, std::size_t to) const
    {
        FormattedLine line;
        line.units.assign(u.begin() + static_cast<std::ptrdiff_t>(from), u.begin() + static_cast<std::ptrdiff_t>(to));
        line.width = Measure(line.units, 0, line.units.size());
        if ((format_ & DT_END_ELLIPSIS) && limit_ > 0 && line.width > limit_) {
            static const std::vector<Unit> dots{{u'.', false}, {u'.', false}, {u'.', false}};
            const int dotsWidth = Measure(dots, 0, dots.size());
            while (!line.units.empty() && Measure(line.units, 0, line.units.size()) + dotsWidth > limit_)
                line.units.pop_back();
            line.units.insert(line.units.end(), dots.begin(), dots.end());
            line.width = Measure(line.units, 0, line.units.size());
        }
        return line;
    }

    RealizedFont& font_;
    UINT format_;
    // Box width in pixels; zero or less turns off both wrapping and the ellipsis.
    int limit_;
    int tabWidth_ = 64;
};

}  // namespace

// Lays out first, then either adjusts the rectangle or draws. The incoming width is the wrapping
// limit, so it also matters with DT_CALCRECT.
int DrawText(HDC hdc, std::u16string_view text, RECT* rect, UINT format) noexcept
{
    DeviceContext* dc = FindDC(hdc);
    if (!dc || !rect) return 0;
    try {
        RealizedFont& font = FontOf(*dc);
        const TEXTMETRICW& tm = font.metrics;
        const int lineHeight = tm.tmHeight + ((format & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0);
        const int boxWidth = rect->right - rect->left;
        Formatter formatter(font, format, boxWidth);
        std::vector<FormattedLine> lines = formatter.Lines(text);
        if (lines.empty()) lines.emplace_back();
        const int total = lineHeight * static_cast<int>(lines.size());
        int widest = 0;
        for (const FormattedLine& l : lines) widest = std::max(widest, l.width);

        int top = rect->top;
        if (format & DT_SINGLELINE) {
            if (format & DT_VCENTER)
                top = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
            else if (format & DT_BOTTOM)
                top = rect->bottom - lineHeight;
        }
        // For a rectangle from 10 to 50 and a line height of 16, DT_VCENTER puts the top at 22 and
        // the answer is 22 - 10 + 16 = 28.
        const int answer =
            (format & DT_SINGLELINE) && (format & (DT_VCENTER | DT_BOTTOM)) ? top - rect->top + total : total;
        if (format & DT_CALCRECT) {
            // The rectangle bounds the text: as wide as its widest line.
            rect->right = rect->left + widest;
            rect->bottom = rect->top + total;
            return answer;
        }
        DrawTarget t = BeginDraw(hdc);
        // Without a drawing target the measured height is still a valid answer.
        if (!t) return answer;
        Region clip = *t.clip;
        if (!(format & DT_NOCLIP)) clip &= OffsetRectBy(*rect, t.offset.x, t.offset.y);
        const bool opaque = dc->state.bkMode == OPAQUE;
        int y = top;
        for (const FormattedLine& line : lines) {
            int x = rect->left;
            if (format & DT_CENTER)
                x = rect->left + (boxWidth - line.width) / 2;
            else if (format & DT_RIGHT)
                x = rect->right - line.width;
            std::u16string shown;
            shown.reserve(line.units.size());
            // A tab is drawn as a space glyph, but the advances below are taken from the original
            // units, so the gap keeps its tab width.
            for (const Unit& u : line.units) shown.push_back(u.ch == u'\t' ? u' ' : u.ch);
            std::vector<int> advances = formatter.Advances(line.units);
            const int sx = x + t.offset.x, baseline = y + tm.tmAscent + t.offset.y;
            DrawRun(t, font, clip, sx, baseline, shown, advances, opaque);
            // Follows the pen along the line a second time to place each prefix underline beneath
            // its own character, as wide as that character's advance.
            int px = sx;
            for (std::size_t i = 0; i < line.units.size(); ++i) {
                if (line.units[i].underline) {
                    const int uy = baseline + font.underlineOffset;
                    FillSurface(*t.surface, clip, RECT{px, uy, px + advances[i], uy + font.underlineThickness},
                                ColorToPixel(dc->state.textColor));
                }
                px += advances[i];
            }
            y += lineHeight;
        }
        return answer;
    } catch (...) {
        return 0;
    }
}

bool GetTextExtentPoint32(HDC hdc, std::u16string_view text, SIZE* size) noexcept
{
    DeviceContext* dc = FindDC(hdc);
    if (!dc || !size) return false;
    try {
        RealizedFont& font = FontOf(*dc);
        *size = SIZE{font.Width(text), font.metrics.tmHeight};
        return true;
    } catch (...) {
        return false;
    }
}

// For advances 5, 5, 5 and a limit of 12, `fit` is 2, `partial` is 5, 10, 15 and the size is 15
// wide: the limit affects only `fit`. The second unit of a pair adds 0, so a pair fits whole or
// not at all.
bool GetTextExtentExPoint(HDC hdc, std::u16string_view text, int maxExtent, int* fit, int* partial, SIZE* size) noexcept
{
    DeviceContext* dc = FindDC(hdc);
    if (!dc) return false;
    try {
        RealizedFont& font = FontOf(*dc);
        std::vector<int> adv = AdvancesOf(font, text);
        int x = 0, fitted = 0;
        bool fitting = true;
        for (std::size_t i = 0; i < adv.size(); ++i) {
            x += adv[i];
            if (partial) partial[i] = x;
            if (fitting && x <= maxExtent)
                fitted = static_cast<int>(i + 1);
            else
                fitting = false;
        }
        if (fit) *fit = fitted;
        if (size) *size = SIZE{x, font.metrics.tmHeight};
        return true;
    } catch (...) {
        return false;
    }
}

bool GetTextMetrics(HDC hdc, TEXTMETRICW* metrics) noexcept
{
    DeviceContext* dc = FindDC(hdc);
    if (!dc || !metrics) return false;
    try {
        *metrics = FontOf(*dc).metrics;
        return true;
    } catch (...) {
        return false;
    }
}

// Both ends are included, so `widths` needs last - first + 1 entries: 65 to 67 fills three.
bool GetCharWidth32(HDC hdc, UINT first, UINT last, int* widths) noexcept
{
    DeviceContext* dc = FindDC(hdc);
    if (!dc || !widths || last < first) return false;
    try {
        RealizedFont& font = FontOf(*dc);
        for (UINT c = first; c <= last; ++c) widths[c - first] = font.GlyphFor(c).advance;
        return true;
    } catch (...) {
        return false;
    }
}

// Not noexcept and without a catch, so an exception while realizing the font reaches the caller.
// An unknown context gives an empty string.
std::u16string GetTextFace(HDC hdc)
{
    DeviceContext* dc = FindDC(hdc);
    if (!dc) return {};
    return FontOf(*dc).family;
}

std::vector<std::u16string> InstalledFontFamilies()
{
    return FontFamilies();
}

}  // namespace vn::gdi
