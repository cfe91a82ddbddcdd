#pragma once
// The film-strip face of the slider, knob and switch panel controls: a
// skin image shows the value, and the mouse and keys change it by the
// image's mouse response. It talks to its parameter through the value
// mapper it owns. The value is held as value x 100 (0..100). Without an
// image it draws nothing and stays closed. GUI thread only.

#include <memory>

#include "gui/CAnimBitmap.h"
#include "gui/CPaintObject.h"
#include "gui/ReferenceCounted.h"
#include "gui/control_mapper_bmc.h"

class CMyBmpCtrl : public CPaintObject {
public:
    static constexpr float kFullScale = 100.0f;
    static constexpr float kDragPerPixel = 0.5f;
    static constexpr float kFineDragPerPixel = 0.1f;
    static constexpr float kKeyStep = 1.0f;
    static constexpr CSize kNoImageSize{20, 20};

    // Takes the mapper (may be null) and links it back to this face.
    CMyBmpCtrl(const CString& image_name, std::unique_ptr<control_mapper_bmc> mapper);
    ~CMyBmpCtrl() override;

    CString GetToolTipText() override;
    bool CanTakeFocus() const override { return true; }
    bool RespondsToMouse() override;
    void OnContextMenuCommand(int id, int x, int y) override;
    void Open() override;
    CSize GetMinSize() override;
    CSize Measure(int available_width, int available_height) override;
    void KeyDown(int key, int repeat, int flags) override;
    void KeyUp(int key, int repeat, int flags) override;
    void Draw(CDC& dc) override;
    void LButtonDown(unsigned flags, int x, int y) override;
    void LButtonUp(unsigned flags, int x, int y) override;
    void MouseMove(unsigned flags, int x, int y) override;

    // From the mapper: value 0..1; stores it x 100, and when open updates the position.
    void SetValue(float value);
    // 0..1.
    float GetValue() const { return value_ / kFullScale; }
    void SetLatch(bool latch) { latch_ = latch; }
    // Rotary switches: the number of steps, the angle of the first and the
    // sweep (both in turns).
    void SetKnobMapping(int steps, float offset, float scale);
    int GetPosition() const { return position_; }
    CAnimBitmap* GetImage() const { return image_.get(); }
    control_mapper_bmc* GetMapper() const { return mapper_.get(); }

private:
    void LoadImage();
    void CalcPosition();
    int KnobFrame() const;
    // value in 0..100: clamp; when it changed store it, and when open tell
    // the mapper (or update the position without one).
    void SetValueFromUser(float value);
    void DragValue(unsigned flags, int x, int y);

    SharedRef<CAnimBitmap> image_;
    CString image_name_;
    std::unique_ptr<control_mapper_bmc> mapper_;
    int position_ = 0;
    float smoother_ = 0.0f;
    bool latch_ = false;
    float value_ = 0.0f;  // 0..100
    int steps_ = 0;
    float offset_ = 0.0f;
    float scale_ = 0.0f;
};
