#pragma once
// A skin image with its animation description: how it is cut into frames
// (stacked vertically, frame k in rows k * frame height up to the next)
// and how a control shows a value with it and follows the mouse. The
// description is a text file beside the image (same path, ".txt") or comes
// with the image in the project archive. Shared: the skin's cache holds
// one reference and every control that uses the image another.
//
// Whatever the description or the archive says, the frame size, the last
// frame and the handle rectangle are held inside the image once it loads,
// so that no frame or handle reaches past its pixels. GUI thread only.

#include <cstdint>

#include "gui/CSkinBitmap.h"
#include "gui/ReferenceCounted.h"

// How the mouse and keys change a control's value.
enum AnimMouseResponse : int {
    kMouseNone = -1,
    kMouseVertical = 0,
    kMouseHorizontal = 1,
    kMouseClick = 2,
    kMouseRotary = 3,
    kMouseStep = 4,
};

enum AnimType : int {
    kAnimSlider = 0,
    kAnimKnob = 1,  // a knob or an animated strip
    kAnimButton = 2,
    kAnimBarGraph = 3,
};

struct AnimSettings {
    int segment_count = 5;  // bar graph: one less than its segments
    int mouse_response = kMouseNone;
    int range_end = 50;  // slider: one end of the handle path; bar graph: a segment's pitch
    int range_start = 0;
    CRect handle_rect{0, 0, 10, 10};  // slider: where the handle picture lies in the image
    int frame_width = 10;
    int frame_height = 10;
    int last_frame = -1;
    int type = kAnimKnob;
    int padding_left = 0;
    int padding_right = 0;
    int padding_top = 0;
    int padding_bottom = 0;
    // The BMP pixel whose colour is transparent (description only).
    int transparent_x = -1;
    int transparent_y = -1;
    bool frame_size_given = false;
};

// Reads a description file into the settings; keys the file does not
// give keep their values. False when there is no file.
bool ReadAnimDescription(const CString& path, AnimSettings& settings);
// Applies one line of a description.
void ApplyAnimDescriptionLine(std::u16string_view line, AnimSettings& settings);

class CAnimBitmap : public CSkinBitmap, public ReferenceCounted {
    DECLARE_SERIAL(CAnimBitmap)

public:
    // The most padding a side may have (pixels).
    static constexpr int kMaxPadding = 16384;

    CAnimBitmap() = default;
    CAnimBitmap(const CString& name, int kind) : CSkinBitmap(name, kind) {}
    ~CAnimBitmap() override = default;

    // true on failure: reads the description beside the image, then the
    // image with its transparent pixel, then derives the frames.
    bool Load(const CString& path);
    // The image's form, then the settings; padding from file version 95061
    // on. Storing writes the newest form.
    void Serialize(CArchive& ar) override;

    // (range start, range end).
    CPoint GetHandleRange() const { return CPoint(settings_.range_start, settings_.range_end); }
    // The frame with its padding.
    CSize GetCellSize() const;
    // Where the face starts inside the cell.
    CPoint GetPaddingOrigin() const { return CPoint(settings_.padding_left, settings_.padding_top); }

    const AnimSettings& Settings() const { return settings_; }
    void SetSettings(const AnimSettings& settings);
    int FrameCount() const { return settings_.last_frame + 1; }

private:
    // Keeps the frame size, last frame, handle rectangle and padding inside
    // the image (nothing without pixels).
    void HoldInsideImage();

    AnimSettings settings_;
};
