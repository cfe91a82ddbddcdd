#pragma once
// Selects a skin's text style into a device context for one drawing, and
// puts the context back with Restore (the destructor does nothing: callers
// restore before the selection goes). GUI thread only.

#include <cstdint>

#include "platform/gdi/GdiRecords.h"
#include "platform/text/CString.h"

class CDC;
class CFont;
class SkinInfo;

class SkinFontSelector {
public:
    // By name: the style's font and colour, the given alignment (-1: left
    // and top), background mode transparent.
    SkinFontSelector(SkinInfo* skin, CDC& dc, const CString& style, int alignment);
    // By category: the style's font and colour; alignment -1 takes the
    // style's own (centred, else right, else left); the style's background
    // (white without one), opaque when it has one.
    SkinFontSelector(SkinInfo* skin, CDC& dc, int category, int alignment);
    SkinFontSelector(const SkinFontSelector&) = delete;
    SkinFontSelector& operator=(const SkinFontSelector&) = delete;

    void Restore(CDC& dc);

private:
    CFont* old_font_ = nullptr;
    unsigned old_alignment_ = 0;
    vn::gdi::COLORREF old_text_colour_ = 0;
    int old_background_mode_ = 0;
    vn::gdi::COLORREF old_background_colour_ = 0;
    bool background_changed_ = false;
};
