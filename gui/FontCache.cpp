/*
 * Turns a text style into a GDI font with a typical character size. MakeFontCache stores the
 * family, size and font bits that Serves later compares, lets StyleLogFont translate the style,
 * and measures the created font on a temporary screen context.
 */
#include "gui/FontCache.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "gui/SkinFontInfo.h"
#include "platform/gdi/CDC.h"

namespace {

// Character heights beyond this are drawn at this height.
constexpr int kMaxFontSize = 4096;
constexpr int kBoldWeight = 700;
constexpr int kLightWeight = 300;

struct GenericFamily {
    std::u16string_view name;
    std::u16string_view face;
    vn::gdi::BYTE family;
};

constexpr std::array<GenericFamily, 5> kGenericFamilies{{
    {u"serif", u"Times New Roman", 16},
    {u"sans-serif", u"Arial", 32},
    {u"cursive", u"Zapf-Chancery", 64},
    {u"fantasy", u"Western", 80},
    {u"monospace", u"Courier New", 48},
}};

void SetFace(vn::gdi::LOGFONTW& log, std::u16string_view face)
{
    // One element is kept for the terminator, so a longer name is cut.
    const std::size_t n = std::min(face.size(), log.lfFaceName.size() - 1);
    std::copy_n(face.begin(), n, log.lfFaceName.begin());
    log.lfFaceName[n] = 0;
}

}  // namespace

bool FontCache::Serves(const SkinFontInfo& style) const
{
    // The stored bits were masked when the entry was made, so the style's bits are masked too; a
    // difference in other bits does not need another font.
    return family == style.family && size == style.size && style_bits == (style.styleBits & kStyleFontBits);
}

vn::gdi::LOGFONTW StyleLogFont(const SkinFontInfo& style)
{
    vn::gdi::LOGFONTW log;
    // GDI reads a negative height as character height, not cell height: size 12 gives -12, and
    // 5000 gives -4096.
    log.lfHeight = -std::clamp(style.size, -kMaxFontSize, kMaxFontSize);
    log.lfWeight = 0;
    if (style.styleBits & kStyleBold) log.lfWeight = kBoldWeight;
    if (style.styleBits & kStyleLight) log.lfWeight = kLightWeight;
    log.lfItalic = (style.styleBits & kStyleItalic) ? 1 : 0;
    log.lfUnderline = (style.styleBits & kStyleUnderline) ? 1 : 0;
    log.lfCharSet = 0;
    log.lfPitchAndFamily = 0;
    std::u16string_view face = style.family.view();
    for (const GenericFamily& generic : kGenericFamilies) {
        // The comparison is exact: "Serif" is no generic name and goes to GDI as a face.
        if (face != generic.name) continue;
        face = generic.face;
        log.lfPitchAndFamily = generic.family;
        break;
    }
    SetFace(log, face);
    return log;
}

FontCache MakeFontCache(const SkinFontInfo& style)
{
    FontCache entry;
    entry.family = style.family;
    entry.size = style.size;
    entry.style_bits = style.styleBits & kStyleFontBits;
    entry.font = std::make_shared<CFont>();
    const vn::gdi::LOGFONTW log = StyleLogFont(style);
    entry.font->CreateFontIndirect(&log);
    CDC screen;
    screen.CreateCompatibleDC(nullptr);
    CFont* old = screen.SelectObject(entry.font.get());
    const CSize eight = screen.GetTextExtent(std::u16string_view(u"8"));
    const CSize em = screen.GetTextExtent(std::u16string_view(u"M"));
    // The font must leave the context before it can be deleted.
    screen.SelectObject(old);
    entry.char_width = (eight.cx + em.cx) / 2;
    entry.char_height = (eight.cy + em.cy) / 2;
    return entry;
}
