/*
 * Computes a small skin pixel by pixel and paints single frames or text from it. MakeSampleSkins
 * fills a pixel buffer for each image, pairs it with its settings through Image, and adds the
 * images and styles to one skin, which moves into the returned list. The two colour functions
 * serve both the builder and its callers, so a test can work out expected pixels without copying
 * the numbers. The views draw later, through the device context they are given.
 */
#include "testkit/SkinSample.h"

#include <algorithm>

#include "gui/SkinFontSelector.h"
#include "platform/gdi/CDC.h"

namespace vn::testkit {

namespace {

constexpr int kKnobSide = 12;
constexpr int kKnobFrames = 4;

// Takes over the pixel buffer by move. The result is a raw pointer that nothing here deletes; each
// use below passes it straight to AddImage.
CAnimBitmap* Image(const char16_t* name, int kind, SkinPixels pixels, AnimSettings settings)
{
    auto* image = new CAnimBitmap(CString(name), kind);
    image->SetPixels(std::move(pixels));
    image->SetSettings(settings);
    return image;
}

}  // namespace

vn::gdi::COLORREF SampleKnobColour(int frame)
{
    // Frame 0 gives (40, 200, 90) and frame 3 gives (190, 80, 180). The channels stay within 0 to
    // 255 up to frame 4; at frame 5 red would be 290.
    return vn::gdi::RGB(40 + 50 * frame, 200 - 40 * frame, 90 + 30 * frame);
}

vn::gdi::COLORREF SampleLineColour()
{
    return vn::gdi::RGB(30, 60, 150);
}

std::unique_ptr<SkinList> MakeSampleSkins()
{
    auto list = std::make_unique<SkinList>();
    auto skin = std::make_unique<SkinInfo>(CString(u"default"), 0, nullptr);

    SkinPixels knob;
    knob.width = kKnobSide;
    knob.height = kKnobSide * kKnobFrames;
    for (int y = 0; y < knob.height; ++y) {
        const int frame = y / kKnobSide;
        const int fy = y % kKnobSide;
        for (int x = 0; x < kKnobSide; ++x) {
            // Adds the distances to the nearest vertical and horizontal sides. A sum below 2 picks
            // three pixels per corner: in the top left (0,0), (1,0) and (0,1), while (1,1) has sum
            // 2 and stays opaque.
            const bool corner = std::min(x, kKnobSide - 1 - x) + std::min(fy, kKnobSide - 1 - fy) < 2;
            const bool edge = x == 0 || x == kKnobSide - 1 || fy == 0 || fy == kKnobSide - 1;
            // The top byte holds transparency, not opacity: 0 is solid and 255 is clear. Corner is
            // tested first because the corner pixels also count as edge and would otherwise get
            // 128.
            const std::uint32_t transparency = corner ? 255u : edge ? 128u : 0u;
            knob.colour.push_back((transparency << 24) | vn::gdi::ColorToPixel(SampleKnobColour(frame)));
        }
    }
    AnimSettings knob_settings;
    knob_settings.frame_width = kKnobSide;
    knob_settings.frame_height = kKnobSide;
    // An index, not a count: 3 for four frames.
    knob_settings.last_frame = kKnobFrames - 1;
    knob_settings.mouse_response = kMouseRotary;
    skin->AddImage(Image(u"knob", kSkinColourImage, std::move(knob), knob_settings));

    SkinPixels meter;
    meter.width = 16;
    meter.height = 16;
    // Transparency grows with x from 0 to 15 * 17 = 255, so the left column is solid and the right
    // one clear. Down the rows red falls from 255 to 30 while blue rises from 0 to 225.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            meter.colour.push_back((static_cast<std::uint32_t>(x * 17) << 24) |
                                   vn::gdi::ColorToPixel(vn::gdi::RGB(255 - y * 15, 40, y * 15)));
    AnimSettings whole;
    whole.frame_width = 16;
    whole.frame_height = 16;
    whole.last_frame = 0;
    skin->AddImage(Image(u"meter", kSkinColourImage, std::move(meter), whole));

    SkinPixels dot;
    dot.width = 6;
    dot.height = 6;
    // The sum x + y reaches 10, which would give 300. The cap holds values from sum 9 on at 255;
    // without it the cast to a byte would wrap 300 to 44.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) dot.mask.push_back(static_cast<std::uint8_t>(std::min(255, (x + y) * 30)));
    // Reuses the meter's settings, so last_frame stays 0.
    whole.frame_width = 6;
    whole.frame_height = 6;
    skin->AddImage(Image(u"dot", kSkinMaskImage, std::move(dot), whole));

    // "lines": a 16 x 16 square of corners, a horizontal line strip 2 rows
    // high below it and a vertical one 2 columns wide right of it.
    constexpr int kLineSquare = 16;
    constexpr int kLineThickness = 2;
    SkinPixels lines;
    lines.width = kLineSquare + kLineThickness;
    lines.height = kLineSquare + kLineThickness;
    const std::uint32_t line = vn::gdi::ColorToPixel(SampleLineColour());
    for (int y = 0; y < lines.height; ++y) {
        for (int x = 0; x < lines.width; ++x) {
            const bool in_square = x < kLineSquare && y < kLineSquare;
            const bool band = x < kLineThickness || y < kLineThickness || x >= kLineSquare - kLineThickness ||
                              y >= kLineSquare - kLineThickness;
            // True when exactly one coordinate lies past the square. The 2 x 2 block where both
            // do, such as (17,17), belongs to neither strip and stays clear.
            const bool strip = (y >= kLineSquare) != (x >= kLineSquare);
            lines.colour.push_back((in_square && band) || strip ? line : 0xFF000000u);
        }
    }
    AnimSettings square;
    // The frame covers just the 16 x 16 square, though the bitmap is 18 x 18; the strips lie
    // outside it.
    square.frame_width = kLineSquare;
    square.frame_height = kLineSquare;
    square.last_frame = 0;
    skin->AddImage(Image(u"lines", kSkinColourImage, std::move(lines), square));

    skin->AddStyle(
        std::make_unique<SkinFontInfo>(CString(u"normal"), CString(u"DejaVu Sans"), 11, vn::gdi::RGB(200, 30, 30)));
    auto heading =
        std::make_unique<SkinFontInfo>(CString(u"heading 1"), CString(u"DejaVu Sans"), 14, vn::gdi::RGB(20, 20, 120));
    heading->backgroundColour = static_cast<int32_t>(vn::gdi::RGB(250, 240, 200));
    heading->styleBits = kStyleBold;
    skin->AddStyle(std::move(heading));
    list->Add(std::move(skin));
    return list;
}

SkinFrameView::SkinFrameView(SharedRef<CAnimBitmap> image, int frame, SkinBlit blit, vn::gdi::COLORREF mask_colour)
    : image_(std::move(image)), frame_(frame), blit_(blit), mask_colour_(mask_colour)
{}

CSize SkinFrameView::Measure(int, int)
{
    const CSize size = image_ ? image_->GetCellSize() : CSize();
    StoreMeasuredSize(size);
    return size;
}

void SkinFrameView::Draw(CDC& dc)
{
    if (!image_) return;
    const AnimSettings& s = image_->Settings();
    const CPoint at = image_->GetPaddingOrigin();
    // Frames are stacked downwards, so a frame is chosen by its first row: frame 9 of the knob is
    // held to 3 and starts at row 36. The inner max keeps the upper bound from dropping below 0,
    // which std::clamp does not allow.
    const int source_y = std::clamp(frame_, 0, std::max(0, s.last_frame)) * s.frame_height;
    switch (blit_) {
    case SkinBlit::Display:
        image_->Blit(dc, at.x, at.y, s.frame_width, s.frame_height, 0, source_y);
        break;
    case SkinBlit::Gamma:
        image_->BlitGamma(dc, at.x, at.y, s.frame_width, s.frame_height, 0, source_y);
        break;
    case SkinBlit::Mask:
        image_->BlitMask(dc, at.x, at.y, s.frame_width, s.frame_height, 0, source_y, mask_colour_);
        break;
    }
}

SkinTextView::SkinTextView(CString text, int category) : text_(std::move(text)), category_(category) {}

void SkinTextView::Draw(CDC& dc)
{
    // Built before the background mode and alignment are read, so that whatever the style sets in
    // the device context counts below.
    SkinFontSelector selector(GetSkin(), dc, category_, -1);
    CRect r = GetClientRect();
    const unsigned options = vn::gdi::ETO_CLIPPED | (dc.GetBkMode() == vn::gdi::OPAQUE ? vn::gdi::ETO_OPAQUE : 0u);
    const unsigned align = dc.GetTextAlign();
    // ExtTextOut takes x as the centre or right end of the text under those alignments, so the
    // anchor moves with them.
    const int x = align == vn::gdi::TA_CENTER ? r.CenterPoint().x : align == vn::gdi::TA_RIGHT ? r.right : r.left;
    dc.ExtTextOut(x, r.top, options, &r, text_);
    selector.Restore(dc);
}

}  // namespace vn::testkit
