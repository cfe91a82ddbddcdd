#pragma once

// Skins as the project archive carries them: each a name, its images and its
// named text styles, in one process-wide list. This holds what a project
// read needs; images and "global.txt" styles come with the panel layer.
// GUI thread only.

#include "platform/mfc/CObject.h"
#include "platform/text/CString.h"

#include <cstdint>
#include <memory>
#include <vector>

class CArchive;

// One named text style.
class SkinFontInfo : public CObject {
    DECLARE_SERIAL(SkinFontInfo)

public:
    SkinFontInfo() = default;
    SkinFontInfo(const CString& name, const CString& family, int32_t size, int32_t colour)
        : name(name), family(family), size(size), colour(colour)
    {}

    // Name, family, size, colour; from file version 95130 on also the
    // background colour and the style bits.
    void Serialize(CArchive& ar) override;

    CString name;
    CString family;
    int32_t size = 12;
    int32_t colour = 0;             // Windows colour value: low byte red
    int32_t backgroundColour = -1;  // -1 = none
    int32_t styleBits = 0x1;        // 0x1 transparent, 0x8 centred, 0x10 right, 0x40 underline, 0x80 bold, ...
};

class SkinInfo : public CObject {
    DECLARE_SERIAL(SkinInfo)

public:
    SkinInfo() = default;
    ~SkinInfo() override;

    // Name, the images up to a null reference, then a counted list of styles.
    void Serialize(CArchive& ar) override;

    const CString& GetName() const { return m_name; }
    // The style of that name (exact), else the default style.
    const SkinFontInfo& GetFontInfo(const CString& name) const;
    const std::vector<std::unique_ptr<SkinFontInfo>>& Styles() const { return m_styles; }
    bool HoldsStyle(const SkinFontInfo* style) const;
    // Gives up ownership of a style that another skin holds as well.
    void ReleaseStyle(const SkinFontInfo* style);

private:
    CString m_name;
    std::vector<std::unique_ptr<SkinFontInfo>> m_styles;
};

class SkinList {
public:
    SkinList() = default;
    SkinList(const SkinList&) = delete;
    SkinList& operator=(const SkinList&) = delete;

    // Reads the project's skins (a single one for file versions up to 58,
    // else an int32 count); a skin whose name is listed already is dropped,
    // but kept alive until the next read (the archive may still refer to its
    // styles). A style claimed by two skins is an archive error.
    void Serialize(CArchive& ar);

    // The skin of that name (ignoring case), else "default", else the first;
    // null for an empty list.
    SkinInfo* FindSkin(const CString& name) const;
    std::size_t Count() const { return m_skins.size(); }
    // Whether a skin of the list (a dropped one included) owns the style.
    bool HoldsStyle(const SkinFontInfo* style) const;
    // Empties the list (tests).
    void Clear()
    {
        m_skins.clear();
        m_discarded.clear();
    }

private:
    std::vector<std::unique_ptr<SkinInfo>> m_skins;
    std::vector<std::unique_ptr<SkinInfo>> m_discarded;
};

// The process-wide skin list, made on first use.
SkinList& GetSkinList();
