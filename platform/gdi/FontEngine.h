#pragma once
// Inside the drawing layer: logical fonts made real. A logical font is
// matched through fontconfig, opened as a cairo font over FreeType and
// measured the way the platform measures fonts (cell height from the OS/2
// "win" ascent and descent, whole-pixel advances). Realised fonts are
// cached by what they were asked for. Not for use outside platform/gdi.
// GUI thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/gdi/GdiRecords.h"
#include "platform/gdi/Region.h"
#include "platform/gdi/Surface.h"

typedef struct _cairo_scaled_font cairo_scaled_font_t;

namespace vn::gdi::detail {

struct Glyph {
    unsigned long index = 0;
    int advance = 0;  // whole pixels
};

struct RealizedFont {
    RealizedFont() = default;
    ~RealizedFont();
    RealizedFont(const RealizedFont&) = delete;
    RealizedFont& operator=(const RealizedFont&) = delete;

    const Glyph& GlyphFor(char32_t codePoint);
    // The whole-pixel advance of the text (no kerning, as the platform).
    int Width(std::u16string_view text);

    cairo_scaled_font_t* scaled = nullptr;
    double em = 12;
    TEXTMETRICW metrics;
    int underlineOffset = 1;  // below the baseline
    int underlineThickness = 1;
    int strikeoutOffset = 4;  // above the baseline
    int strikeoutThickness = 1;
    std::u16string family;  // as matched

private:
    Glyph Load(char32_t codePoint);
    std::array<Glyph, 128> ascii_{};
    std::array<bool, 128> asciiKnown_{};
    std::unordered_map<char32_t, Glyph> others_;
};

// Never null: a font that cannot be matched falls back to the default sans
// face, and without any font file a face without glyphs (text measures 0).
std::shared_ptr<RealizedFont> Realize(const LOGFONTW& log);

// Draws the glyphs of `text` with the pen starting at (x, baseline) in
// surface coordinates, in the colour 0x00RRGGBB, through the clip, with the
// given advances (one per UTF-16 unit; null: the font's own).
void DrawGlyphs(Surface& surface, const Region& clip, RealizedFont& font, int x, int baseline, std::u16string_view text,
                const int* advances, std::uint32_t color);

std::vector<std::u16string> FontFamilies();

}  // namespace vn::gdi::detail
