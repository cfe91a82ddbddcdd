#pragma once
// A created font of the skin list's cache, made from a text style: the
// GDI font and the typical character size measured in it. Shared: a
// widget that sets the font on its window keeps it alive after the cache
// let it go. GUI thread only.

#include <memory>

#include "platform/gdi/CGdiObject.h"
#include "platform/gdi/GdiRecords.h"
#include "platform/text/CString.h"

class SkinFontInfo;

struct FontCache {
    CString family;
    int size = 0;
    int style_bits = 0;  // the style's font bits (kStyleFontBits)
    std::shared_ptr<CFont> font;
    int char_width = 0;   // mean of the widths of "8" and "M"
    int char_height = 0;  // mean of their heights

    // Whether the entry serves the style (same family exactly, size, font bits).
    bool Serves(const SkinFontInfo& style) const;
};

// The logical font of a style: height minus the size, weight 700 for bold
// and 300 for light (light wins), italic, underline, and the family as the
// face, except the generic names "serif", "sans-serif", "cursive",
// "fantasy" and "monospace", which name a face and a family value.
vn::gdi::LOGFONTW StyleLogFont(const SkinFontInfo& style);
// Makes the font and measures it on a screen context.
FontCache MakeFontCache(const SkinFontInfo& style);
