/*
 * Stores and reads a text style, and turns it into a font or character size through the skin
 * list's shared font cache; the style itself holds no font.
 */
#include "gui/SkinFontInfo.h"

#include "document/ProjectFileVersion.h"
#include "gui/FontCache.h"
#include "gui/SkinList.h"
#include "platform/mfc/CArchive.h"

IMPLEMENT_SERIAL(SkinFontInfo, CObject, 1)

namespace {

constexpr int32_t kStyleColoursFrom = 95130;

}  // namespace

void SkinFontInfo::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << name << family << size << colour << backgroundColour << styleBits;
        return;
    }
    ar >> name >> family >> size >> colour;
    // Older files end after the colour, and the two fields then keep the values they had.
    if (GetProjectFileVersion() >= kStyleColoursFrom) ar >> backgroundColour >> styleBits;
}

CFont* SkinFontInfo::GetFont() const
{
    return GetSkinList().GetFontCache(*this).font.get();
}

std::shared_ptr<CFont> SkinFontInfo::ShareFont() const
{
    return GetSkinList().GetFontCache(*this).font;
}

CSize SkinFontInfo::GetCharSize() const
{
    const FontCache& cache = GetSkinList().GetFontCache(*this);
    // Copies the numbers at once, since a later cache miss may drop the entry behind the
    // reference.
    return CSize(cache.char_width, cache.char_height);
}

const SkinFontInfo& DefaultSkinFontInfo()
{
    static SkinFontInfo style(CString(), CString(u"Arial"), 12, 0);
    style.styleBits = kStyleTransparent;
    return style;
}
