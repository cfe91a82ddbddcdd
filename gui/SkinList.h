#pragma once
// Skins: each a name, its images (film strips with their descriptions) and
// its named text styles. They come from the project, which carries its
// skins; a skin also takes styles from a "global.txt" on disk, and an
// image the project does not carry is looked for on disk (under the skin
// list's root folder: the skin's own folder, then "default") and cached in
// the skin, a failure included.
//
// One process-wide list (GetSkinList) holds every skin read and a cache of
// at most kMaxFonts created fonts. Panels ask it for a skin by name, then
// the skin for images and styles. GUI thread only.

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "document/ProjectSkins.h"
#include "gui/CAnimBitmap.h"
#include "gui/FontCache.h"
#include "gui/SkinFontInfo.h"
#include "platform/mfc/CObject.h"
#include "platform/text/CString.h"

class SkinList;

// The style categories; widgets offer them with kFontCategoryChoices,
// whose positions are the category numbers.
enum FontCategory : int {
    kFontNormal = 0,
    kFontHeading1 = 1,
    kFontHeading2 = 2,
    kFontHeading3 = 3,
    kFontUser1 = 4,
    kFontUser2 = 5,
    kFontUser3 = 6,
};
inline constexpr const char16_t* kFontCategoryChoices = u"Normal,Heading 1,Heading 2,Heading 3,User 1, User 2, User 3";
// The style name of a category; "normal" outside 1..6.
CString FontCategoryName(int category);

class SkinInfo : public CObject {
    DECLARE_SERIAL(SkinInfo)

public:
    SkinInfo() = default;
    // Reads the "global.txt" styles of the name (or of "default") under the
    // list's root folder. Raises std::invalid_argument for a value key
    // without its value.
    SkinInfo(const CString& name, int index, SkinList* owner);
    ~SkinInfo() override;

    // Name, the images up to a null reference, then a counted list of
    // styles appended after those of "global.txt".
    void Serialize(CArchive& ar) override;

    const CString& GetName() const { return name_; }
    int GetIndex() const { return index_; }
    // The named image of a kind (kSkinColourImage, kSkinMaskImage): from
    // the images held, else loaded from disk (the skin's folder, then
    // "default"; reported once when it is nowhere). Null when it holds no
    // pixels. The extension of the name does not count.
    SharedRef<CAnimBitmap> GetBitmap(const CString& name, int kind);
    // The style of that name (exactly), else the default style.
    const SkinFontInfo& GetFontInfo(const CString& name) const;
    const SkinFontInfo& GetCategoryFontInfo(int category) const;
    // The style's font (the font cache's; select and use it at once).
    CFont* GetFont(const CString& style) const;

    const std::vector<std::unique_ptr<SkinFontInfo>>& Styles() const { return styles_; }
    const std::vector<SharedRef<CAnimBitmap>>& Images() const { return images_; }
    // Takes an image or style made elsewhere (the project tool, tests).
    void AddImage(CAnimBitmap* image) { images_.emplace_back(image); }
    void AddStyle(std::unique_ptr<SkinFontInfo> style) { styles_.push_back(std::move(style)); }
    void SetName(const CString& name) { name_ = name; }
    bool HoldsStyle(const SkinFontInfo* style) const;
    bool HoldsImage(const CObject* image) const;
    // Gives up ownership of a style that another skin holds as well.
    void ReleaseStyle(const SkinFontInfo* style);

private:
    // Loads the image from the skin's folder (skin_name) on disk; true when
    // it holds pixels or at least exists.
    bool LoadFromDisk(CAnimBitmap& image, const CString& name, const CString& skin_name, CString& tried) const;

    CString name_;
    int index_ = 0;
    std::vector<SharedRef<CAnimBitmap>> images_;
    std::vector<std::unique_ptr<SkinFontInfo>> styles_;
    SkinList* owner_ = nullptr;  // not owned
};

class SkinList final : public ProjectSkins {
public:
    // Created fonts kept at most.
    static constexpr std::size_t kMaxFonts = 11;

    SkinList() = default;
    ~SkinList();
    SkinList(const SkinList&) = delete;
    SkinList& operator=(const SkinList&) = delete;

    // Loading: the project's skins (one for file versions up to 58, else an
    // int32 count); a skin whose name is listed already is dropped, but
    // kept alive until the next read (the archive may still refer to its
    // styles and images). A style claimed by two skins is an archive error.
    // Storing: the skins of the list.
    void Serialize(CArchive& ar) override;
    // A style or image of a listed (or dropped) skin.
    bool HoldsObject(const CObject* object) const override;

    // The skin of that name (ignoring case), else "default", else the
    // first; null for an empty list.
    SkinInfo* FindSkin(const CString& name) const;
    // The skin at that position, else FindSkin("default").
    SkinInfo* GetSkin(int index) const;
    std::size_t Count() const { return skins_.size(); }
    bool HoldsStyle(const SkinFontInfo* style) const;
    // Appends a skin made by code (the project tool, tests).
    void Add(std::unique_ptr<SkinInfo> skin) { skins_.push_back(std::move(skin)); }

    // The cache entry for a style: a hit keeps its place, a miss makes the
    // font, drops the oldest entry beyond kMaxFonts and puts the new one first.
    const FontCache& GetFontCache(const SkinFontInfo& style);
    std::size_t FontCount() const { return fonts_.size(); }

    // Where skin folders and "global.txt" are found; ends with a separator
    // (or is empty: the current folder).
    const CString& GetRootFolder() const { return root_folder_; }
    void SetRootFolder(const CString& folder) { root_folder_ = folder; }
    // The installed font families, enumerated once.
    const std::vector<std::u16string>& InstalledFamilies();

    // Empties the list and the font cache (tests).
    void Clear();

private:
    std::vector<std::unique_ptr<SkinInfo>> skins_;
    std::vector<std::unique_ptr<SkinInfo>> discarded_;
    std::list<FontCache> fonts_;  // newest first
    CString root_folder_;
    std::vector<std::u16string> families_;
    bool families_known_ = false;
};

// The process-wide skin list, made on first use.
SkinList& GetSkinList();
