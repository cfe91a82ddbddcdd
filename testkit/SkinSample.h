#pragma once
// Test and benchmark helpers for skins: a skin list drawn in code (images
// of both kinds with their settings, text styles), and painted objects
// that show one frame of a skin image or a line of text in a skin style.
// GUI thread only.

#include <memory>

#include "gui/CPaintObject.h"
#include "gui/SkinList.h"

namespace vn::testkit {

// The colour of frame k of the sample knob (its opaque middle).
vn::gdi::COLORREF SampleKnobColour(int frame);

// The colour of the sample frame lines.
vn::gdi::COLORREF SampleLineColour();

// One skin "default": "knob", a 12 x 48 strip of four frames whose
// corners are transparent and whose edge is half transparent; "meter", a
// 16 x 16 colour image with a gradient of transparency; "dot", a 6 x 6
// mask image; "lines", the frame of group boxes (corners 16 x 16, lines
// 2 pixels thick, line ends 5 long); and the styles "normal" and "heading 1".
std::unique_ptr<SkinList> MakeSampleSkins();

// How an image is drawn.
enum class SkinBlit { Display, Gamma, Mask };

// Shows one frame of an image at its top-left corner.
class SkinFrameView final : public CPaintObject {
public:
    SkinFrameView(SharedRef<CAnimBitmap> image, int frame, SkinBlit blit = SkinBlit::Display,
                  vn::gdi::COLORREF mask_colour = 0);
    void Draw(CDC& dc) override;
    CSize Measure(int available_width, int available_height) override;

private:
    SharedRef<CAnimBitmap> image_;
    int frame_;
    SkinBlit blit_;
    vn::gdi::COLORREF mask_colour_;
};

// A line of text in a category style of the skin it finds above it.
class SkinTextView final : public CPaintObject {
public:
    SkinTextView(CString text, int category);
    void Draw(CDC& dc) override;

private:
    CString text_;
    int category_;
};

}  // namespace vn::testkit
