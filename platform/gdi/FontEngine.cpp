/*
 * Turns logical font descriptions into fonts ready to draw: fontconfig picks the face, cairo
 * scales it and FreeType supplies its design units. Realize looks in a most-recent-first list and
 * calls Build on a miss; Build matches, scales, reads the units, scales again when a cell height
 * or average width asks for it, and then fills in the metrics. DrawGlyphs places glyphs at
 * whole-pixel positions, has cairo render their coverage into a scratch buffer and blends that
 * into the surface within the clip. Glyph indexes and advances are remembered per font on first
 * use, so a font's scale must be final before its first lookup. The font list and the scratch
 * buffer are static and unlocked, so calls must stay on one thread.
 */
#include "platform/gdi/FontEngine.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <list>

#include <cairo/cairo-ft.h>
#include <cairo/cairo.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include "platform/Sanitizers.h"
#if VN_ADDRESS_SANITIZER
#include <sanitizer/lsan_interface.h>
#endif

#include "platform/gdi/KeepLoaded.h"
#include "platform/text/Utf.h"

namespace vn::gdi::detail {
namespace {

// Loaded with this file; see KeepLoaded.h.
[[maybe_unused]] const bool kLibrariesKept =
    KeepLoaded({"libcairo.so.2", "libpixman-1.so.0", "libfontconfig.so.1", "libfreetype.so.6"});

constexpr double kDefaultEm = 12.0;     // a height of 0 asks for this
constexpr double kMaxEm = 1024.0;       // larger requests are refused to this
constexpr std::size_t kCacheSize = 64;  // realised fonts kept

// Loads the font configuration once.
void LoadFontConfiguration()
{
    // The static initialiser runs on the first call and later calls do nothing, so every entry
    // point that uses fontconfig can call this freely. The result is dropped: a failed load shows
    // up later as a match or list that comes back empty.
    static const bool loaded = [] {
#if VN_ADDRESS_SANITIZER
        // Fontconfig loses a few bytes while it parses its configuration
        // files; that is not ours to find.
        __lsan::ScopedDisabler notOurs;
#endif
        return FcInit() == FcTrue;
    }();
    (void)loaded;
}

// Platform face names that name a system look rather than a family.
std::string GenericFamilyFor(std::string_view face)
{
    // ASCII case is ignored, so "TAHOMA" matches "Tahoma". The casts to unsigned char are needed
    // because tolower is undefined for negative values, which UTF-8 bytes above 127 would give
    // where char is signed.
    auto is = [&](std::string_view name) {
        if (face.size() != name.size()) return false;
        for (std::size_t i = 0; i < face.size(); ++i) {
            if (std::tolower(static_cast<unsigned char>(face[i])) != std::tolower(static_cast<unsigned char>(name[i])))
                return false;
        }
        return true;
    };
    if (face.empty() || is("MS Shell Dlg") || is("MS Shell Dlg 2") || is("MS Sans Serif") || is("System") ||
        is("Segoe UI") || is("Tahoma") || is("sans-serif"))
        return "sans-serif";
    if (is("Fixedsys") || is("Terminal") || is("monospace")) return "monospace";
    if (is("serif")) return "serif";
    // Other names pass through unchanged. Fontconfig treats the name as a preference and picks the
    // nearest installed font when the family is absent.
    return std::string(face);
}

// Adding to a pattern appends to the values already under the key, and readers take the first one.
// The old values must therefore be deleted, or the machine's own setting would still win.
void SetPatternBool(FcPattern* p, const char* key, bool value)
{
    FcPatternDel(p, key);
    FcPatternAddBool(p, key, value ? FcTrue : FcFalse);
}
void SetPatternInt(FcPattern* p, const char* key, int value)
{
    FcPatternDel(p, key);
    FcPatternAddInteger(p, key, value);
}

struct FcPatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using PatternPtr = std::unique_ptr<FcPattern, FcPatternDeleter>;

// The matched font with the rendering settings fixed, so that what a
// machine's font configuration says about hinting or subpixel order never
// changes the pixels.
PatternPtr MatchPattern(const LOGFONTW& log, double em)
{
    LoadFontConfiguration();
    std::u16string_view faceName(log.lfFaceName.data());
    faceName = faceName.substr(0, faceName.find(u'\0'));
    const std::string family = GenericFamilyFor(vn::text::Utf16ToUtf8(faceName));
    PatternPtr request(FcPatternCreate());
    if (!request) return nullptr;
    FcPatternAddString(request.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    // A weight of 0 means "don't care" and becomes normal. Other values are held to 1..1000, then
    // converted below because fontconfig counts weight on its own scale.
    const int weight = log.lfWeight == 0 ? FW_NORMAL : std::clamp<int>(log.lfWeight, 1, 1000);
    FcPatternAddInteger(request.get(), FC_WEIGHT, FcWeightFromOpenType(weight));
    FcPatternAddInteger(request.get(), FC_SLANT, log.lfItalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddDouble(request.get(), FC_PIXEL_SIZE, em);
    FcPatternAddBool(request.get(), FC_SCALABLE, FcTrue);
    // Order matters: the configuration's substitutions run first, then the defaults fill what is
    // still unset, and FcFontMatch expects both to have been done.
    FcConfigSubstitute(nullptr, request.get(), FcMatchPattern);
    FcDefaultSubstitute(request.get());
    FcResult result = FcResultNoMatch;
    PatternPtr matched(FcFontMatch(nullptr, request.get(), &result));
    if (!matched) return nullptr;
    // These settings go on the matched pattern rather than the request, since matching can merge
    // in values from the font and the configuration. Switching embedded bitmaps off keeps small
    // sizes drawn from outlines.
    SetPatternBool(matched.get(), FC_ANTIALIAS, true);
    SetPatternBool(matched.get(), FC_HINTING, true);
    SetPatternInt(matched.get(), FC_HINT_STYLE, FC_HINT_SLIGHT);
    SetPatternBool(matched.get(), FC_AUTOHINT, false);
    SetPatternInt(matched.get(), FC_RGBA, FC_RGBA_NONE);
    SetPatternInt(matched.get(), FC_LCD_FILTER, FC_LCD_NONE);
    SetPatternBool(matched.get(), FC_EMBEDDED_BITMAP, false);
    return matched;
}

// The caller owns the result and must destroy it. Metric hinting is on so that advances come out
// as whole pixels, which suits the integer pen in DrawGlyphs.
cairo_font_options_t* RenderOptions()
{
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_subpixel_order(options, CAIRO_SUBPIXEL_ORDER_DEFAULT);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    return options;
}

// Only the horizontal axis takes xScale, so a requested width stretches glyphs without changing
// their height. Cairo copies the options and holds its own reference to the face, so both may be
// released afterwards. On failure cairo returns an error object rather than null, which is why
// users of the font check its status.
cairo_scaled_font_t* MakeScaled(cairo_font_face_t* face, double em, double xScale)
{
    cairo_matrix_t fontMatrix, ctm;
    cairo_matrix_init_scale(&fontMatrix, em * xScale, em);
    cairo_matrix_init_identity(&ctm);
    cairo_font_options_t* options = RenderOptions();
    cairo_scaled_font_t* scaled = cairo_scaled_font_create(face, &fontMatrix, &ctm, options);
    cairo_font_options_destroy(options);
    return scaled;
}

// Vertical and horizontal measures in the font's design units. The defaults stand in when no
// FreeType face can be read; valid then stays false, and Build skips the height and width
// corrections that need real figures.
struct FaceUnits {
    double unitsPerEm = 2048;
    double winAscent = 1901;
    double winDescent = 483;
    double lineGap = 0;
    double hheaHeight = 2384;
    double avgCharWidth = 0;
    double maxAdvance = 0;
    double underlinePosition = -130;
    double underlineThickness = 90;
    double strikeoutPosition = 0;
    double strikeoutSize = 0;
    bool valid = false;
};

FaceUnits ReadUnits(cairo_scaled_font_t* scaled)
{
    FaceUnits u;
    // A successful lock must be paired with the unlock below. The OS/2 table belongs to the face,
    // so its fields are copied out while the lock is held.
    FT_Face face = cairo_ft_scaled_font_lock_face(scaled);
    if (!face) return u;
    if (face->units_per_EM > 0) {
        u.valid = true;
        u.unitsPerEm = face->units_per_EM;
        u.winAscent = face->ascender;
        // FreeType gives the descender as a negative number below the baseline; it is stored here
        // as a positive distance.
        u.winDescent = -face->descender;
        u.hheaHeight = face->ascender - face->descender;
        u.lineGap = face->height - (face->ascender - face->descender);
        u.maxAdvance = face->max_advance_width;
        u.underlinePosition = face->underline_position;
        u.underlineThickness = face->underline_thickness;
        // Version 0xFFFF is FreeType's mark for a font without an OS/2 table. When the table is
        // there, its Windows ascent and descent replace the general ones, unless both are zero.
        if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)); os2 && os2->version != 0xFFFF) {
            if (os2->usWinAscent + os2->usWinDescent > 0) {
                u.winAscent = os2->usWinAscent;
                u.winDescent = os2->usWinDescent;
            }
            u.avgCharWidth = os2->xAvgCharWidth;
            u.strikeoutPosition = os2->yStrikeoutPosition;
            u.strikeoutSize = os2->yStrikeoutSize;
        }
    }
    cairo_ft_scaled_font_unlock_face(scaled);
    return u;
}

int Round(double v)
{
    return static_cast<int>(std::lround(v));
}

// Needs f.em and f.scaled in their final state, because the last step may measure a glyph and that
// measurement stays in the font's glyph store.
void FillMetrics(RealizedFont& f, const FaceUnits& u, const LOGFONTW& log, double xScale)
{
    const double k = f.em / u.unitsPerEm;
    TEXTMETRICW& tm = f.metrics;
    tm.tmAscent = Round(u.winAscent * k);
    tm.tmDescent = Round(u.winDescent * k);
    // The height is the sum of the two rounded parts, not a rounding of the sum, so ascent plus
    // descent always equals it exactly.
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    tm.tmInternalLeading = std::max(0, tm.tmHeight - Round(f.em));
    // The Windows cell may already cover part of the font's line gap, and only the remainder
    // counts as external leading. With a gap of 200, a cell of 2384 and an ascender-to-descender
    // height of 2300, 200 - 84 leaves 116 units.
    const double external = u.lineGap - ((u.winAscent + u.winDescent) - u.hheaHeight);
    tm.tmExternalLeading = std::max(0, Round(external * k));
    tm.tmWeight = log.lfWeight == 0 ? FW_NORMAL : log.lfWeight;
    tm.tmItalic = log.lfItalic ? 1 : 0;
    tm.tmUnderlined = log.lfUnderline ? 1 : 0;
    tm.tmStruckOut = log.lfStrikeOut ? 1 : 0;
    tm.tmPitchAndFamily = static_cast<BYTE>(log.lfPitchAndFamily | 0x06);  // variable pitch, TrueType
    tm.tmCharSet = log.lfCharSet;
    tm.tmMaxCharWidth = std::max(1, Round(u.maxAdvance * k * xScale));
    // Font units grow upwards, so an underline below the baseline has a negative position;
    // negating it gives a distance downwards. A position of -130 in a 2048-unit em at 16 pixels
    // gives 1.02, so 1. The minimum of 1 keeps the line off the baseline at small sizes.
    f.underlineOffset = std::max(1, Round(-u.underlinePosition * k));
    f.underlineThickness = std::max(1, Round(u.underlineThickness * k));
    f.strikeoutOffset = u.strikeoutPosition > 0 ? Round(u.strikeoutPosition * k) : std::max(1, tm.tmAscent / 3);
    f.strikeoutThickness = u.strikeoutSize > 0 ? std::max(1, Round(u.strikeoutSize * k)) : f.underlineThickness;
    // The table's average is unscaled and needs xScale; the fallback, the advance of 'x', comes
    // from the scaled font and already includes it.
    if (u.avgCharWidth > 0)
        tm.tmAveCharWidth = std::max(1, Round(u.avgCharWidth * k * xScale));
    else
        tm.tmAveCharWidth = std::max(1, f.GlyphFor(U'x').advance);
}

std::u16string FamilyOf(FcPattern* p)
{
    FcChar8* name = nullptr;
    if (p && FcPatternGetString(p, FC_FAMILY, 0, &name) == FcResultMatch && name)
        return vn::text::Utf8ToUtf16(reinterpret_cast<const char*>(name));
    return {};
}

// Builds at the requested size first, because the design units can only be read from a scaled
// font. If the height or width then needs correcting, that font is replaced by a second one.
std::shared_ptr<RealizedFont> Build(const LOGFONTW& log)
{
    auto font = std::make_shared<RealizedFont>();
    // Converting to double before taking the absolute value avoids overflow on the most negative
    // height. A negative height asks for the em size itself, so it needs no correction later.
    double requested = log.lfHeight == 0 ? kDefaultEm : std::abs(static_cast<double>(log.lfHeight));
    requested = std::min(requested, kMaxEm);
    PatternPtr pattern = MatchPattern(log, requested);
    cairo_font_face_t* face =
        pattern ? cairo_ft_font_face_create_for_pattern(pattern.get())
                : cairo_toy_font_face_create("sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    // This records the family that was matched, which may differ from the one asked for. It is
    // empty when matching failed and the toy face is used.
    font->family = FamilyOf(pattern.get());
    font->em = requested;
    font->scaled = MakeScaled(face, font->em, 1.0);
    FaceUnits units = ReadUnits(font->scaled);
    double xScale = 1.0;
    bool rebuild = false;
    if (log.lfHeight > 0 && units.valid) {
        // A positive height is the cell height: ascent plus descent.
        font->em = std::max(1.0, requested * units.unitsPerEm / (units.winAscent + units.winDescent));
        rebuild = true;
    }
    if (log.lfWidth > 0 && units.valid && units.avgCharWidth > 0) {
        // Uses the corrected em, so this must follow the height step. If the average character is
        // 10 pixels wide at that em and lfWidth is 15, the scale is 1.5. The clamp keeps extreme
        // requests from giving a degenerate matrix.
        xScale = log.lfWidth / (units.avgCharWidth * font->em / units.unitsPerEm);
        xScale = std::clamp(xScale, 0.05, 20.0);
        rebuild = true;
    }
    if (rebuild) {
        cairo_scaled_font_destroy(font->scaled);
        font->scaled = MakeScaled(face, font->em, xScale);
    }
    cairo_font_face_destroy(face);
    FillMetrics(*font, units, log, xScale);
    return font;
}

struct CacheEntry {
    std::u16string key;
    std::shared_ptr<RealizedFont> font;
};

// The numbers fill a fixed eight-unit prefix, two 16-bit halves each, so they cannot run into the
// face name that follows. A height of -13 is stored as 0xFFF3, 0xFFFF. The name is compared
// exactly, so "Arial" and "arial" take separate entries.
std::u16string KeyOf(const LOGFONTW& log)
{
    std::u16string key;
    auto put = [&](long v) {
        key.push_back(static_cast<char16_t>(v & 0xFFFF));
        key.push_back(static_cast<char16_t>((v >> 16) & 0xFFFF));
    };
    put(log.lfHeight);
    put(log.lfWidth);
    put(log.lfWeight);
    put(log.lfItalic | (log.lfUnderline << 8) | (log.lfStrikeOut << 16));
    std::u16string_view face(log.lfFaceName.data());
    key += face.substr(0, face.find(u'\0'));
    return key;
}

}  // namespace

RealizedFont::~RealizedFont()
{
    if (scaled) cairo_scaled_font_destroy(scaled);
}

// Returns a default Glyph when the scaled font is in an error state. A character the face lacks
// gets index 0, the font's missing-glyph shape, with that shape's advance; no other font is tried.
Glyph RealizedFont::Load(char32_t cp)
{
    Glyph g;
    if (!scaled || cairo_scaled_font_status(scaled) != CAIRO_STATUS_SUCCESS) return g;
    FT_Face face = cairo_ft_scaled_font_lock_face(scaled);
    if (face) {
        g.index = FT_Get_Char_Index(face, cp);
        cairo_ft_scaled_font_unlock_face(scaled);
    } else {
        // A face that is not FreeType's: ask cairo for the glyph of the text.
        char utf8[5] = {};
        vn::text::EncodeUtf8(cp, utf8);
        cairo_glyph_t* glyphs = nullptr;
        int count = 0;
        if (cairo_scaled_font_text_to_glyphs(scaled, 0, 0, utf8, -1, &glyphs, &count, nullptr, nullptr, nullptr) ==
                CAIRO_STATUS_SUCCESS &&
            count > 0)
            g.index = glyphs[0].index;
        // Cairo allocated this array because glyphs was null on entry; freeing null is harmless
        // when the call failed.
        cairo_glyph_free(glyphs);
    }
    cairo_glyph_t glyph{g.index, 0, 0};
    cairo_text_extents_t extents;
    cairo_scaled_font_glyph_extents(scaled, &glyph, 1, &extents);
    g.advance = static_cast<int>(std::lround(extents.x_advance));
    return g;
}

// ASCII has a direct table because it is looked up most in plain text; other code points go
// through a map. Both are filled on first use and never cleared here.
const Glyph& RealizedFont::GlyphFor(char32_t cp)
{
    if (cp < 128) {
        if (!asciiKnown_[cp]) {
            ascii_[cp] = Load(cp);
            asciiKnown_[cp] = true;
        }
        return ascii_[cp];
    }
    auto it = others_.find(cp);
    if (it == others_.end()) it = others_.emplace(cp, Load(cp)).first;
    return it->second;
}

int RealizedFont::Width(std::u16string_view text)
{
    int width = 0;
    // NextCodePoint moves i past the units it reads, so a surrogate pair counts as one glyph.
    for (std::size_t i = 0; i < text.size();) width += GlyphFor(vn::text::NextCodePoint(text, i)).advance;
    return width;
}

std::shared_ptr<RealizedFont> Realize(const LOGFONTW& log)
{
    static std::list<CacheEntry> cache;  // most recent first
    const std::u16string key = KeyOf(log);
    for (auto it = cache.begin(); it != cache.end(); ++it) {
        if (it->key == key) {
            // Splicing moves the node to the front without copying the font or its key.
            cache.splice(cache.begin(), cache, it);
            return cache.front().font;
        }
    }
    std::shared_ptr<RealizedFont> font = Build(log);
    cache.push_front(CacheEntry{key, font});
    // The new entry is at the front, so the one dropped is the least recently used. A caller still
    // holding its shared_ptr keeps that font alive.
    if (cache.size() > kCacheSize) cache.pop_back();
    return font;
}

namespace {

// Coverage scratch, grown as needed and kept between calls.
std::vector<unsigned char>& Scratch()
{
    static std::vector<unsigned char> buffer;
    return buffer;
}

}  // namespace

void DrawGlyphs(Surface& surface, const Region& clip, RealizedFont& font, int x, int baseline, std::u16string_view text,
                const int* advances, std::uint32_t color)
{
    if (text.empty() || !font.scaled || cairo_scaled_font_status(font.scaled) != CAIRO_STATUS_SUCCESS) return;
    std::vector<cairo_glyph_t> glyphs;
    glyphs.reserve(text.size());
    int pen = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t at = i;
        const Glyph& g = font.GlyphFor(vn::text::NextCodePoint(text, i));
        glyphs.push_back(cairo_glyph_t{g.index, static_cast<double>(pen), 0.0});
        if (advances) {
            // The advances are indexed by UTF-16 unit, not by glyph. A surrogate pair at units 2
            // and 3 moves the pen by advances[2] + advances[3].
            for (std::size_t k = at; k < i; ++k) pen += advances[k];
        } else {
            pen += g.advance;
        }
    }
    // The coverage box: the run plus room for parts that reach past the
    // advances (italic overhangs, accents).
    const TEXTMETRICW& tm = font.metrics;
    // At an em of 16 the margin is 10 pixels on every side.
    const int margin = static_cast<int>(font.em / 2) + 2;
    const int left = x - margin;
    const int top = baseline - tm.tmAscent - margin;
    // Caller-supplied advances can bring the pen below zero, so the width is floored before the
    // margins are added.
    const int width = std::max(pen, 0) + 2 * margin;
    const int height = tm.tmHeight + 2 * margin;
    // Only the part that can show is drawn.
    RECT box = IntersectRects(RECT{left, top, left + width, top + height}, clip.Bounds());
    if (IsRectEmpty(box)) return;
    const int bw = box.right - box.left, bh = box.bottom - box.top;
    // Cairo pads each row to its own alignment, so 10 A8 pixels take 12 bytes. Row addresses must
    // be computed from stride, never from bw.
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, bw);
    std::vector<unsigned char>& buffer = Scratch();
    // Clears the coverage left by the previous call. This may also move the storage, so data() is
    // taken afterwards.
    buffer.assign(static_cast<std::size_t>(stride) * static_cast<std::size_t>(bh), 0);
    cairo_surface_t* mask = cairo_image_surface_create_for_data(buffer.data(), CAIRO_FORMAT_A8, bw, bh, stride);
    cairo_t* cr = cairo_create(mask);
    cairo_set_scaled_font(cr, font.scaled);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    // Shifts surface coordinates into the mask, whose origin is the clipped box's corner. The
    // offset is negative when the clip cuts off the start of the run.
    const double ox = x - box.left, oy = baseline - box.top;
    for (cairo_glyph_t& g : glyphs) {
        g.x += ox;
        g.y = oy;
    }
    cairo_show_glyphs(cr, glyphs.data(), static_cast<int>(glyphs.size()));
    // Drawing has to be finished and flushed before the bytes are read. Destroying the surface
    // leaves them in place, since the buffer belongs to Scratch.
    cairo_destroy(cr);
    cairo_surface_flush(mask);
    cairo_surface_destroy(mask);

    const int tr = (color >> 16) & 0xFF, tg = (color >> 8) & 0xFF, tb = color & 0xFF;
    const bool mono = surface.IsMonochrome();
    for (int row = 0; row < bh; ++row) {
        const unsigned char* cov = buffer.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(stride);
        const int y = box.top + row;
        clip.ForEachSpanPart(y, box.left, box.right, [&](int a, int b) {
            for (int px = a; px < b; ++px) {
                const int c = cov[px - box.left];
                if (c == 0) continue;
                if (mono) {
                    // A monochrome surface cannot hold blends, so pixels at least about half
                    // covered take the colour and the rest stay as they were.
                    if (c >= 128) surface.SetPixel(px, y, surface.Representable(color));
                    continue;
                }
                if (c == 255) {
                    surface.SetPixel(px, y, color & 0x00FFFFFF);
                    continue;
                }
                const std::uint32_t d = surface.Pixel(px, y);
                // Blends by c/255, rounded to nearest. Integer division truncates towards zero, so
                // the 127 takes the sign of the difference: from 200 to 100 at c = 128, (-12800 -
                // 127) / 255 is -50, giving 150.
                auto mix = [c](int dst, int src) { return dst + ((src - dst) * c + (src >= dst ? 127 : -127)) / 255; };
                const int r = mix(static_cast<int>((d >> 16) & 0xFF), tr);
                const int g = mix(static_cast<int>((d >> 8) & 0xFF), tg);
                const int bl = mix(static_cast<int>(d & 0xFF), tb);
                surface.SetPixel(px, y,
                                 (static_cast<std::uint32_t>(r) << 16) | (static_cast<std::uint32_t>(g) << 8) |
                                     static_cast<std::uint32_t>(bl));
            }
        });
    }
}

std::vector<std::u16string> FontFamilies()
{
    std::vector<std::u16string> families;
    LoadFontConfiguration();
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* set = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* fonts = (pattern && set) ? FcFontList(nullptr, pattern, set) : nullptr;
    if (fonts) {
        for (int i = 0; i < fonts->nfont; ++i) {
            FcChar8* name = nullptr;
            // A font can carry several family names, for instance in different languages, so the
            // index runs until fontconfig reports no more. The strings belong to the pattern and
            // are converted before the set is destroyed.
            for (int k = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, k, &name) == FcResultMatch; ++k) {
                std::u16string family = vn::text::Utf8ToUtf16(reinterpret_cast<const char*>(name));
                if (std::find(families.begin(), families.end(), family) == families.end()) families.push_back(family);
            }
        }
        FcFontSetDestroy(fonts);
    }
    if (set) FcObjectSetDestroy(set);
    if (pattern) FcPatternDestroy(pattern);
    // Sorts by UTF-16 code unit, so capitals come before small letters and no locale rules apply.
    std::sort(families.begin(), families.end());
    return families;
}

}  // namespace vn::gdi::detail
