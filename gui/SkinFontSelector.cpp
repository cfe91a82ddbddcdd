/*
 * Puts a text style's font, alignment and colours into a device context and keeps what each call
 * replaced, so that Restore can put it back. A null skin uses the default style. Restore must get
 * the same context, and nested selections must be undone in reverse order.
 */
#include "gui/SkinFontSelector.h"

#include "gui/SkinList.h"
#include "platform/gdi/CDC.h"

namespace {

constexpr unsigned kCentreAlign = vn::gdi::TA_CENTER;
constexpr unsigned kRightAlign = vn::gdi::TA_RIGHT;
constexpr vn::gdi::COLORREF kWhite = vn::gdi::RGB(255, 255, 255);

const SkinFontInfo& StyleOf(SkinInfo* skin, const CString& name)
{
    return skin ? skin->GetFontInfo(name) : DefaultSkinFontInfo();
}

const SkinFontInfo& StyleOf(SkinInfo* skin, int category)
{
    return skin ? skin->GetCategoryFontInfo(category) : DefaultSkinFontInfo();
}

}  // namespace

SkinFontSelector::SkinFontSelector(SkinInfo* skin, CDC& dc, const CString& name, int alignment)
{
    const SkinFontInfo& style = StyleOf(skin, name);
    old_font_ = dc.SelectObject(style.GetFont());
    old_alignment_ = dc.SetTextAlign(alignment < 0 ? 0u : static_cast<unsigned>(alignment));
    old_text_colour_ = dc.SetTextColor(static_cast<vn::gdi::COLORREF>(style.colour));
    old_background_mode_ = dc.SetBkMode(vn::gdi::TRANSPARENT);
}

SkinFontSelector::SkinFontSelector(SkinInfo* skin, CDC& dc, int category, int alignment)
{
    const SkinFontInfo& style = StyleOf(skin, category);
    old_font_ = dc.SelectObject(style.GetFont());
    unsigned align = alignment < 0 ? 0u : static_cast<unsigned>(alignment);
    // The style decides only when the caller did not. Centred is tested first, so a style with
    // both bits (0x18) is centred.
    if (alignment < 0) {
        if (style.styleBits & kStyleCentred)
            align = kCentreAlign;
        else if (style.styleBits & kStyleRight)
            align = kRightAlign;
    }
    old_alignment_ = dc.SetTextAlign(align);
    old_text_colour_ = dc.SetTextColor(static_cast<vn::gdi::COLORREF>(style.colour));
    const bool has_background = style.backgroundColour != -1;
    old_background_colour_ =
        dc.SetBkColor(has_background ? static_cast<vn::gdi::COLORREF>(style.backgroundColour) : kWhite);
    // Tells Restore that there is a background colour to put back; selection by name never touches
    // that colour.
    background_changed_ = true;
    old_background_mode_ = dc.SetBkMode(has_background ? vn::gdi::OPAQUE : vn::gdi::TRANSPARENT);
}

void SkinFontSelector::Restore(CDC& dc)
{
    // A null font means the selection replaced nothing that could be selected again.
    if (old_font_) dc.SelectObject(old_font_);
    dc.SetTextAlign(old_alignment_);
    dc.SetTextColor(old_text_colour_);
    dc.SetBkMode(old_background_mode_);
    if (background_changed_) dc.SetBkColor(old_background_colour_);
}
