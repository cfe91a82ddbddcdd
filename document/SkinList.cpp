/*
 * Reads skins with their text styles and looks them up by name. SkinList::Serialize has each
 * SkinInfo read itself, then files it under m_skins or m_discarded; SkinInfo in turn takes its
 * styles from the archive. The archive can return the same style object for several references,
 * while unique_ptr allows one owner, so both levels check HoldsStyle before ownership settles.
 */
#include "document/SkinList.h"

#include "document/ProjectFileVersion.h"
#include "platform/mfc/CArchive.h"

IMPLEMENT_SERIAL(SkinFontInfo, CObject, 1)
IMPLEMENT_SERIAL(SkinInfo, CObject, 1)

namespace {

constexpr int32_t kStyleColoursFrom = 95130;
// The comparison is strict: version 58 still holds one skin without a count, version 59 starts
// with a count.
constexpr int32_t kSkinCountAfter = 58;

// Skin images are objects of the panel layer's image class. Until it exists
// an image in a project is refused as an unknown class; nothing derives from
// this record, so no other object can be taken for an image.
constinit const CRuntimeClass kImageClass = {"CAnimBitmap", 0, kNoSchema, nullptr, RUNTIME_CLASS(CObject)};

}  // namespace

void SkinFontInfo::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << name << family << size << colour << backgroundColour << styleBits;
        return;
    }
    ar >> name >> family >> size >> colour;
    // In older files both fields keep their member defaults. Storing writes them whatever the
    // version, so the order and set of fields must stay the same on both sides.
    if (GetProjectFileVersion() >= kStyleColoursFrom) ar >> backgroundColour >> styleBits;
}

SkinInfo::~SkinInfo() = default;

void SkinInfo::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_name;
        // Writes an empty image list: the null reference is what ends the image loop when loading.
        ar.WriteObject(nullptr);
        ar.WriteCount(m_styles.size());
        for (const auto& style : m_styles) ar.WriteObject(style.get());
        return;
    }
    ar >> m_name;
    while (ar.ReadObject(&kImageClass) != nullptr) {}
    const uint64_t count = ar.ReadCount();
    for (uint64_t i = 0; i < count; ++i) {
        SkinFontInfo* style = ReadArchivedObject<SkinFontInfo>(ar, RUNTIME_CLASS(SkinFontInfo));
        // A null reference in the list is skipped, so m_styles never holds null and lookups can
        // dereference each entry.
        if (!style) continue;
        if (HoldsStyle(style))  // a reference to a style already held: owned once
            AfxThrowArchiveException(CArchiveException::badIndex);
        m_styles.emplace_back(style);
    }
}

bool SkinInfo::HoldsStyle(const SkinFontInfo* style) const
{
    for (const auto& held : m_styles)
        if (held.get() == style) return true;
    return false;
}

void SkinInfo::ReleaseStyle(const SkinFontInfo* style)
{
    // release() leaves a null entry behind without deleting the style; the erase then drops it and
    // keeps the list free of nulls.
    for (auto& held : m_styles)
        if (held.get() == style) (void)held.release();
    std::erase(m_styles, nullptr);
}

const SkinFontInfo& SkinInfo::GetFontInfo(const CString& name) const
{
    for (const auto& style : m_styles)
        if (style->name == name) return *style;
    // One object shared by every skin, so the returned reference stays valid after the call.
    static SkinFontInfo fallback(CString(), CString(u"Arial"), 12, 0);
    fallback.styleBits = 0x1;
    return fallback;
}

void SkinList::Serialize(CArchive& ar)
{
    // Frees the skins dropped by the previous read, so no archive from that read may still be in
    // use.
    m_discarded.clear();
    int32_t count = 1;
    if (GetProjectFileVersion() > kSkinCountAfter) ar >> count;
    for (int32_t i = 0; i < count; ++i) {
        auto skin = std::make_unique<SkinInfo>();
        // Styles that an earlier skin owns stay with it, whether the read of
        // this skin fails or the skin is refused; true when there were any.
        auto releaseShared = [&] {
            // Collected first and released afterwards, because ReleaseStyle changes the very
            // vector this loop walks.
            std::vector<const SkinFontInfo*> shared;
            for (const auto& style : skin->Styles())
                if (HoldsStyle(style.get())) shared.push_back(style.get());
            for (const SkinFontInfo* style : shared) skin->ReleaseStyle(style);
            return !shared.empty();
        };
        try {
            skin->Serialize(ar);
        } catch (...) {
            // Without this, unwinding would destroy skin and delete styles that an earlier skin
            // still owns.
            releaseShared();
            throw;
        }
        if (releaseShared()) AfxThrowArchiveException(CArchiveException::badIndex);
        bool listed = false;
        // The first skin of a name wins: after "Blue", a skin called "BLUE" goes to m_discarded.
        // Skins from earlier reads count too, as m_skins is not emptied here.
        for (const auto* skins : {&m_skins, &m_discarded})
            for (const auto& held : *skins) listed = listed || held->GetName().CompareNoCase(skin->GetName()) == 0;
        (listed ? m_discarded : m_skins).push_back(std::move(skin));
    }
}

SkinInfo* SkinList::FindSkin(const CString& name) const
{
    // One pass finds the match and both fallbacks: asking for "X" in a list of "A" and "Default"
    // gives "Default".
    SkinInfo* first = nullptr;
    SkinInfo* named_default = nullptr;
    for (const auto& skin : m_skins) {
        if (skin->GetName().CompareNoCase(name) == 0) return skin.get();
        if (!first) first = skin.get();
        if (!named_default && skin->GetName().CompareNoCase(u"default") == 0) named_default = skin.get();
    }
    return named_default ? named_default : first;
}

bool SkinList::HoldsStyle(const SkinFontInfo* style) const
{
    for (const auto* skins : {&m_skins, &m_discarded})
        for (const auto& skin : *skins)
            if (skin->HoldsStyle(style)) return true;
    return false;
}

SkinList& GetSkinList()
{
    static SkinList list;
    return list;
}
