#pragma once
// One named text style of a skin: family, size, colours and style bits.
// Colours are Windows colour values (low byte red). GUI thread only.

#include <cstdint>
#include <memory>

#include "platform/gdi/CRect.h"
#include "platform/mfc/CObject.h"
#include "platform/text/CString.h"

class CFont;

// Style bits.
inline constexpr int32_t kStyleTransparent = 0x1;  // no background
inline constexpr int32_t kStyleCentred = 0x8;
inline constexpr int32_t kStyleRight = 0x10;
inline constexpr int32_t kStyleUnderline = 0x40;
inline constexpr int32_t kStyleBold = 0x80;
inline constexpr int32_t kStyleLight = 0x100;
inline constexpr int32_t kStyleItalic = 0x200;
// The bits that make a different font.
inline constexpr int32_t kStyleFontBits = 0x3c0;

class SkinFontInfo : public CObject {
    DECLARE_SERIAL(SkinFontInfo)

public:
    SkinFontInfo() = default;
    // Background none, style bits kStyleTransparent.
    SkinFontInfo(const CString& name, const CString& family, int32_t size, int32_t colour)
        : name(name), family(family), size(size), colour(colour)
    {}

    // Name, family, size, colour; from file version 95130 on also the
    // background colour and the style bits. Storing writes all six.
    void Serialize(CArchive& ar) override;

    // The style's font from the process-wide font cache. Select and use it
    // at once: a later miss of the cache may retire it (ShareFont keeps it).
    CFont* GetFont() const;
    // The same font, kept alive for as long as the caller holds it (a
    // widget that sets it on its window).
    std::shared_ptr<CFont> ShareFont() const;
    // Typical character width and height in the style's font.
    CSize GetCharSize() const;

    CString name;
    CString family;
    int32_t size = 12;              // character height, pixels
    int32_t colour = 0;             // Windows colour value
    int32_t backgroundColour = -1;  // -1 = none
    int32_t styleBits = kStyleTransparent;
};

// The style every unknown name gets: "Arial", 12, black, transparent. Its
// style bits are put back each time it is handed out.
const SkinFontInfo& DefaultSkinFontInfo();
