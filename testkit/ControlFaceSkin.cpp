/*
 * Draws a set of skin images in code and adds them to a skin. Knobs, buttons and the LED share one
 * path: AddFrames has Frames paint a vertical strip, one colour per frame, and attaches the
 * settings that tell how to cut and operate it. The bar graph is painted separately as two stacked
 * pictures. The colour functions are used for the painting and are also public, so an expected
 * pixel can be computed from the same source.
 */
#include "testkit/ControlFaceSkin.h"

#include <algorithm>

#include "gui/CAnimBitmap.h"

namespace vn::testkit {

namespace {

// A strip of square frames, each one colour with transparent corners.
SkinPixels Frames(int side, int frames)
{
    SkinPixels pixels;
    pixels.width = side;
    pixels.height = side * frames;
    for (int y = 0; y < pixels.height; ++y) {
        const int frame = y / side;
        const int fy = y % side;
        for (int x = 0; x < side; ++x) {
            // Adds the distances to the nearest vertical and horizontal edge. In the top left
            // corner (0,0), (1,0) and (0,1) give 0, 0+1 and 1, so three pixels are transparent,
            // while (1,1) gives 2 and is painted.
            const bool corner = std::min(x, side - 1 - x) + std::min(fy, side - 1 - fy) < 2;
            const std::uint32_t transparency = corner ? 255u : 0u;
            pixels.colour.push_back((transparency << 24) | vn::gdi::ColorToPixel(FaceFrameColour(frame)));
        }
    }
    return pixels;
}

void AddFrames(SkinInfo& skin, const char16_t* name, int side, int frames, int mouse_response)
{
    AnimSettings settings;
    settings.frame_width = side;
    settings.frame_height = side;
    // An index, not a count: a five-frame knob ends at frame 4.
    settings.last_frame = frames - 1;
    settings.mouse_response = mouse_response;
    auto* image = new CAnimBitmap(CString(name), kSkinColourImage);
    image->SetPixels(Frames(side, frames));
    image->SetSettings(settings);
    skin.AddImage(image);
}

}  // namespace

vn::gdi::COLORREF FaceFrameColour(int frame)
{
    // Each channel must stay within 0 to 255, which limits the frame to 0 to 4: frame 4 gives
    // (230, 40, 200), but frame 5 would need a red of 280.
    return vn::gdi::RGB(30 + 50 * frame, 220 - 45 * frame, 60 + 35 * frame);
}

vn::gdi::COLORREF BarLitColour()
{
    return vn::gdi::RGB(40, 230, 60);
}

vn::gdi::COLORREF BarUnlitColour()
{
    return vn::gdi::RGB(20, 50, 30);
}

void AddControlFaceImages(SkinInfo& skin)
{
    AddFrames(skin, u"knob_med", kKnobFaceSide, kKnobFrames, kMouseRotary);
    AddFrames(skin, u"knob_sm", kKnobFaceSide / 2, kKnobFrames, kMouseRotary);
    AddFrames(skin, u"button", kKnobFaceSide, 2, kMouseClick);
    AddFrames(skin, u"button_sm", kKnobFaceSide / 2, 2, kMouseClick);
    AddFrames(skin, u"led", kKnobFaceSide / 2, 2, kMouseNone);

    // The lit picture above the unlit one, each a column of segments with
    // a dark gap row between them.
    const int height = kBarSegments * kBarSegmentRows;
    SkinPixels bar;
    bar.width = kBarWidth;
    bar.height = 2 * height;
    for (int y = 0; y < bar.height; ++y) {
        const bool lit = y < height;
        // The last of every 8 rows is black, so rows 7, 15, 23, 31 and 39 are gaps. The height of
        // 40 is a multiple of 8, so the unlit picture from row 40 on repeats the same pattern.
        const bool gap = y % kBarSegmentRows == kBarSegmentRows - 1;
        const vn::gdi::COLORREF colour = gap ? vn::gdi::RGB(0, 0, 0) : lit ? BarLitColour() : BarUnlitColour();
        for (int x = 0; x < kBarWidth; ++x) bar.colour.push_back(vn::gdi::ColorToPixel(colour));
    }
    AnimSettings settings;
    settings.type = kAnimBarGraph;
    settings.frame_width = kBarWidth;
    settings.frame_height = height;
    settings.last_frame = 1;
    settings.segment_count = kBarSegments - 1;
    settings.range_end = kBarSegmentRows;
    settings.range_start = 1;
    auto* image = new CAnimBitmap(CString(u"bar_graph1"), kSkinColourImage);
    image->SetPixels(std::move(bar));
    image->SetSettings(settings);
    skin.AddImage(image);
}

}  // namespace vn::testkit
