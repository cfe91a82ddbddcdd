#pragma once
// One skin image as plain pixels in memory, loaded from a BMP or PNG file
// or from the project archive, drawn by our own blending loops straight
// into the 32-bit bitmap selected into the device context (the shared
// paint tile) rather than through GDI, and hit-tested pixel by pixel.
//
// Colour images hold words 0xTTRRGGBB, T the transparency (0 opaque, 255
// fully transparent); mask images one coverage byte per pixel (255 fully
// covered). Rows run from the top, without padding. An image without
// pixels is a failed image. GUI thread only.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "gui/SkinPng.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/gdi/CRect.h"
#include "platform/mfc/CObject.h"
#include "platform/text/CString.h"

class CDC;

enum SkinBitmapKind : int {
    kSkinColourImage = 0,
    kSkinMaskImage = 1,
};

class CSkinBitmap : public CObject {
    DECLARE_SERIAL(CSkinBitmap)

public:
    CSkinBitmap() = default;
    CSkinBitmap(const CString& name, int kind) : kind_(kind), name_(name) {}
    ~CSkinBitmap() override = default;

    // true on failure. A PNG that cannot be decoded counts as loaded
    // without pixels; a BMP that cannot be read is reported in a message
    // box. A BMP's transparency comes from its "_mask.bmp" companion, else
    // from the colour of the pixel (x, y) when x >= 0, else none.
    bool Load(const CString& path, int transparent_x, int transparent_y);
    // Height, width, name; from file version 95163 on the kind; from 94961
    // on an int32 byte count and a PNG file of that many bytes (its size
    // replaces the two before), before that an int32 word count, 4 ignored
    // bytes and the pixel words. Storing writes the newest form.
    void Serialize(CArchive& ar) override;

    // A rectangle of a colour image at (x, y) of the context's logical
    // coordinates, from (source_x, source_y) of the image, through the
    // context's clip box: blended in display values ...
    void Blit(CDC& dc, int x, int y, int width, int height, int source_x, int source_y) const;
    // ... or in linear light.
    void BlitGamma(CDC& dc, int x, int y, int width, int height, int source_x, int source_y) const;
    // A mask image drawn in one Windows colour, blended in linear light.
    void BlitMask(CDC& dc, int x, int y, int width, int height, int source_x, int source_y,
                  vn::gdi::COLORREF colour) const;

    // The word at (column, row); 0 without pixels or outside the image.
    std::uint32_t GetPixel(int column, int row) const;
    // The coverage byte of a mask image; 0 without pixels or outside.
    std::uint8_t GetMaskValue(int column, int row) const;

    // A 24-bit GDI copy in which every pixel that is not fully opaque is
    // black; made once.
    void MakeGdiBitmap();
    CBitmap* GetGdiBitmap() { return gdi_bitmap_.GetSafeHandle() ? &gdi_bitmap_ : nullptr; }

    bool HoldsPixels() const { return !pixels_.Empty(); }
    int Width() const { return width_; }
    int Height() const { return height_; }
    int GetKind() const { return kind_; }
    const CString& GetName() const { return name_; }
    const SkinPixels& Pixels() const { return pixels_; }
    // Takes pixels made elsewhere (the project tool, tests).
    void SetPixels(SkinPixels pixels);

protected:
    void FreePixels();

private:
    bool LoadBmp(const CString& path, int transparent_x, int transparent_y);

    int height_ = 0;
    int width_ = 0;
    int kind_ = kSkinColourImage;
    SkinPixels pixels_;
    CString name_;
    CBitmap gdi_bitmap_;
};
