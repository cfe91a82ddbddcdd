/*
 * Keeps the skins with their images and text styles, and one font cache shared by all of them. A
 * skin built with an owner reads its styles from disk, and Serialize adds those of an archive;
 * images missing from the archive are loaded when GetBitmap first asks for them. Lookups fall back
 * in steps, from the named skin or style to a default one. Each style has exactly one owning skin,
 * which the archive code enforces, whereas images are counted references.
 */
#include "gui/SkinList.h"

#include <algorithm>

#include "document/PathText.h"
#include "document/ProjectFileVersion.h"
#include "gui/SkinStyleFile.h"
#include "platform/gdi/Objects.h"
#include "platform/gdi/Text.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CException.h"
#include "platform/text/TextFormat.h"
#include "platform/win/MessageBox.h"
#include "platform/win/StoredPath.h"

IMPLEMENT_SERIAL(SkinInfo, CObject, 1)

namespace {

constexpr int32_t kSkinCountAfter = 58;
constexpr const char16_t* kCategoryNames[] = {u"normal", u"heading 1", u"heading 2", u"heading 3",
                                              u"user 1", u"user 2",    u"user 3"};

const CString& DefaultName()
{
    static const CString name(u"default");
    return name;
}

// A colon at any place in the name is enough to count as absolute.
bool IsAbsoluteImagePath(const CString& key)
{
    return key.view().find(u':') != std::u16string_view::npos || vn::win::IsAbsoluteStoredPath(key.view());
}

}  // namespace

CString FontCategoryName(int category)
{
    // Any category outside heading 1 to user 3 becomes normal, which keeps the index inside the
    // table.
    if (category < kFontHeading1 || category > kFontUser3) category = kFontNormal;
    return CString(kCategoryNames[category]);
}

SkinInfo::SkinInfo(const CString& name, int index, SkinList* owner) : name_(name), index_(index), owner_(owner)
{
    if (!owner_) return;
    const CString& root = owner_->GetRootFolder();
    // The skin's own style file comes first, then the default skin's. With neither, styles_ stays
    // empty and lookups end at DefaultSkinFontInfo.
    CString file = root + name + CString(u"\\global.txt");
    if (!FileExists(file)) file = root + CString(u"default\\global.txt");
    if (!FileExists(file)) return;
    styles_ = ReadSkinStyleFile(vn::win::ToOsPath(file.view()), owner_->InstalledFamilies());
}

SkinInfo::~SkinInfo() = default;

void SkinInfo::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << name_;
        for (const auto& image : images_) ar.WriteObject(image.get());
        // No image count is written; this null object ends the list, and the reading loop stops at
        // it.
        ar.WriteObject(nullptr);
        ar.WriteCount(styles_.size());
        for (const auto& style : styles_) ar.WriteObject(style.get());
        return;
    }
    ar >> name_;
    while (CAnimBitmap* image = ReadArchivedObject<CAnimBitmap>(ar, RUNTIME_CLASS(CAnimBitmap)))
        images_.emplace_back(image);
    const uint64_t count = ar.ReadCount();
    for (uint64_t i = 0; i < count; ++i) {
        SkinFontInfo* style = ReadArchivedObject<SkinFontInfo>(ar, RUNTIME_CLASS(SkinFontInfo));
        if (!style) continue;
        if (HoldsStyle(style))  // a reference to a style already held: owned once
            AfxThrowArchiveException(CArchiveException::badIndex);
        // Archived styles go behind those the constructor read from disk. GetFontInfo takes the
        // first match, so a style from disk wins over an archived one of the same name.
        styles_.emplace_back(style);
    }
}

bool SkinInfo::HoldsStyle(const SkinFontInfo* style) const
{
    return std::any_of(styles_.begin(), styles_.end(), [style](const auto& held) { return held.get() == style; });
}

bool SkinInfo::HoldsImage(const CObject* image) const
{
    return std::any_of(images_.begin(), images_.end(),
                       [image](const auto& held) { return static_cast<const CObject*>(held.get()) == image; });
}

// Gives up ownership without deleting, because another skin still owns the style, then drops the
// emptied slot.
void SkinInfo::ReleaseStyle(const SkinFontInfo* style)
{
    for (auto& held : styles_)
        if (held.get() == style) (void)held.release();
    std::erase(styles_, nullptr);
}

bool SkinInfo::LoadFromDisk(CAnimBitmap& image, const CString& name, const CString& skin_name, CString& tried) const
{
    const CString root = owner_ ? owner_->GetRootFolder() : CString();
    CString folder = root;
    // The skin called "global" has no folder of its own; its images lie directly in the root.
    if (skin_name != CString(u"global")) folder += skin_name + CString(u"\\");
    const CString key = RemoveExtension(name);
    CString path = IsAbsoluteImagePath(key) ? name : folder + name;
    // A name with an extension is kept if that file exists. Otherwise "knob.jpg" becomes
    // "knob.png", then "knob.bmp", which is not checked, so tried names the .bmp when none of them
    // exists.
    if (!HasExtension(path) || !FileExists(path)) {
        const CString bare = RemoveExtension(path);
        path = bare + CString(u".png");
        if (!FileExists(path)) path = bare + CString(u".bmp");
    }
    tried = path;
    // Load's result is read as true for failure, hence the inversion.
    return !image.Load(path);
}

SharedRef<CAnimBitmap> SkinInfo::GetBitmap(const CString& name, int kind)
{
    // Entries are found by name without extension plus kind, so "knob.png" and "knob.bmp" of one
    // kind share an entry, and the first one asked for decides which file is read.
    const CString key = RemoveExtension(name);
    for (const auto& image : images_) {
        if (image->GetName() != key || image->GetKind() != kind) continue;
        return image->HoldsPixels() ? image : SharedRef<CAnimBitmap>();
    }
    SharedRef<CAnimBitmap> image(new CAnimBitmap(key, kind));
    CString tried;
    if (!LoadFromDisk(*image, name, name_, tried) &&
        (name_ == DefaultName() || !LoadFromDisk(*image, name, DefaultName(), tried))) {
        const std::u16string shown = vn::win::FromOsPath(vn::win::ToOsPath(tried.view()));
        const std::u16string text = vn::text::FormatUtf16(u"Error Loading Image.  Check this file exists: %s", shown);
        vn::win::ShowMessageBox(text, {}, vn::win::MB_OK);
    }
    // A failed image is kept as well: later requests find the empty entry and return null without
    // reading the disk or showing the message again.
    images_.push_back(image);
    return image->HoldsPixels() ? image : SharedRef<CAnimBitmap>();
}

const SkinFontInfo& SkinInfo::GetFontInfo(const CString& name) const
{
    for (const auto& style : styles_)
        if (style->name == name) return *style;
    return DefaultSkinFontInfo();
}

const SkinFontInfo& SkinInfo::GetCategoryFontInfo(int category) const
{
    return GetFontInfo(FontCategoryName(category));
}

CFont* SkinInfo::GetFont(const CString& style) const
{
    return GetFontInfo(style).GetFont();
}

SkinList::~SkinList()
{
    fonts_.clear();
    discarded_.clear();
    skins_.clear();
}

void SkinList::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << static_cast<int32_t>(skins_.size());
        for (const auto& skin : skins_) skin->Serialize(ar);
        return;
    }
    // Skins set aside by an earlier read go now, but skins_ is not cleared, so a skin already
    // listed wins over an archived one of the same name.
    discarded_.clear();
    int32_t count = 1;
    // Files up to version 58 hold exactly one skin and no count.
    if (GetProjectFileVersion() > kSkinCountAfter) ar >> count;
    for (int32_t i = 0; i < count; ++i) {
        auto skin = std::make_unique<SkinInfo>(CString(), 0, this);
        // Styles that an earlier skin owns stay with it, whether the read of
        // this skin fails or the skin is refused; true when there were any.
        auto release_shared = [&] {
            std::vector<const SkinFontInfo*> shared;
            for (const auto& style : skin->Styles())
                if (HoldsStyle(style.get())) shared.push_back(style.get());
            for (const SkinFontInfo* style : shared) skin->ReleaseStyle(style);
            return !shared.empty();
        };
        try {
            skin->Serialize(ar);
        } catch (...) {
            release_shared();
            throw;
        }
        if (release_shared()) AfxThrowArchiveException(CArchiveException::badIndex);
        bool listed = false;
        for (const auto* skins : {&skins_, &discarded_})
            for (const auto& held : *skins) listed = listed || held->GetName().CompareNoCase(skin->GetName()) == 0;
        (listed ? discarded_ : skins_).push_back(std::move(skin));
    }
}

bool SkinList::HoldsObject(const CObject* object) const
{
    if (auto* style = dynamic_cast<const SkinFontInfo*>(object)) return HoldsStyle(style);
    for (const auto* skins : {&skins_, &discarded_})
        for (const auto& skin : *skins)
            if (skin->HoldsImage(object)) return true;
    return false;
}

// Returns the skin of that name, ignoring case, else the default skin, else the first one, and
// null only for an empty list. With "blue", "default" and "red", asking for "green" gives
// "default".
SkinInfo* SkinList::FindSkin(const CString& name) const
{
    SkinInfo* fallback = nullptr;
    for (const auto& skin : skins_) {
        if (skin->GetName().CompareNoCase(name) == 0) return skin.get();
        if (!fallback) fallback = skin.get();
        if (fallback->GetName().CompareNoCase(DefaultName()) != 0 && skin->GetName().CompareNoCase(DefaultName()) == 0)
            fallback = skin.get();
    }
    return fallback;
}

SkinInfo* SkinList::GetSkin(int index) const
{
    if (index >= 0 && static_cast<std::size_t>(index) < skins_.size())
        return skins_[static_cast<std::size_t>(index)].get();
    return FindSkin(DefaultName());
}

bool SkinList::HoldsStyle(const SkinFontInfo* style) const
{
    for (const auto* skins : {&skins_, &discarded_})
        for (const auto& skin : *skins)
            if (skin->HoldsStyle(style)) return true;
    return false;
}

// New entries go to the front and the oldest leaves at the back once kMaxFonts is reached. A hit
// does not move its entry, so even a font in constant use is dropped in its turn and made again.
// Don't hold the returned reference across another call.
const FontCache& SkinList::GetFontCache(const SkinFontInfo& style)
{
    for (const FontCache& entry : fonts_)
        if (entry.Serves(style)) return entry;
    if (fonts_.size() >= kMaxFonts) fonts_.pop_back();
    fonts_.push_front(MakeFontCache(style));
    return fonts_.front();
}

const std::vector<std::u16string>& SkinList::InstalledFamilies()
{
    // The flag is separate from the list, so an empty answer from the system is not asked for
    // again.
    if (!families_known_) {
        families_ = vn::gdi::InstalledFontFamilies();
        families_known_ = true;
    }
    return families_;
}

// The installed font families stay, as they do not depend on the skins.
void SkinList::Clear()
{
    fonts_.clear();
    skins_.clear();
    discarded_.clear();
}

SkinList& GetSkinList()
{
    // The drawing layer's tables are made first so that they outlive the
    // fonts and bitmaps the list deletes at exit.
    static const bool drawing_ready = (vn::gdi::LiveObjectCount(), vn::gdi::LiveContextCount(), true);
    (void)drawing_ready;
    static SkinList list;
    return list;
}
