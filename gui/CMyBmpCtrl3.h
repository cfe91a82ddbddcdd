#pragma once
// "Image2": a film-strip face (a knob, slider, bar graph or animated
// strip of a skin image) as a GUI module of its own, talking to the patch
// through GUI pins. Its value 0..1 comes from and goes to "Animation
// Position"; the mouse and keys change it by the image's mouse response.
// Without an image it shows a grey placeholder. GUI thread only.

#include "gui/CAnimBitmap.h"
#include "gui/CPaintObject.h"
#include "gui/ReferenceCounted.h"
#include "parameters/GuiPinTypes.h"
#include "platform/mfc/CObject.h"
#include "registry/RegistrationRecords.h"

class Module_Info;

class CMyBmpCtrl3 : public CPaintObject, public HasGuiPins, public CObject {
public:
    enum Pin : int {
        PN_ANIMATION_POSITION,
        PN_FILENAME,
        PN_HINT,
        PN_MENU_ITEMS,
        PN_MENU_SELECTION,
        PN_MOUSE_DOWN_OUT,
        PN_MOUSE_DOWN_IN,
        PN_FRAME_COUNT_IN,
        PN_FRAME_COUNT_OUT,
        kPinCount
    };
    // Context-menu entry n of "Menu Items" is command kMenuCommandBase + n.
    static constexpr int kMenuCommandBase = 41301;
    static constexpr int kMenuCommandLast = 42299;
    static constexpr int kMenuItemOrder = 101;
    static constexpr float kDragPerPixel = 0.005f;
    static constexpr float kFineDragPerPixel = 0.001f;
    static constexpr float kKeyStep = 0.01f;
    static constexpr CSize kPlaceholderSize{20, 20};
    static constexpr vn::gdi::COLORREF kPlaceholderFrame = vn::gdi::RGB(0x7D, 0x7D, 0x7D);

    CMyBmpCtrl3();
    ~CMyBmpCtrl3() override;

    static GuiModuleDescription* GetModuleInfo(GuiModuleDescription* out);
    static bool GetPinInfo(int index, PinDescription* out);
    static CObject* CreateInstance(Module_Info* type);

    CString GetToolTipText() override;
    bool CanTakeFocus() const override { return true; }
    bool RespondsToMouse() override;
    void AddContextMenuItems(IContextMenuBuilder* builder, int x, int y) override;
    void OnContextMenuCommand(int id, int x, int y) override;
    void Open() override;
    bool HitTestLocal(CPoint point) override;
    CSize GetMinSize() override;
    CSize Measure(int available_width, int available_height) override;
    void KeyDown(int key, int repeat, int flags) override;
    void KeyUp(int key, int repeat, int flags) override;
    void Draw(CDC& dc) override;
    void LButtonDown(unsigned flags, int x, int y) override;
    void LButtonUp(unsigned flags, int x, int y) override;
    void MouseMove(unsigned flags, int x, int y) override;

    // The kind of image asked of the skin (SkinBitmapKind).
    virtual int GetImageKind() const { return kSkinColourImage; }
    // Where the face's frame starts in the control.
    virtual CPoint GetFaceOrigin();

    // Toggle faces keep a click's value when the button goes up.
    void SetLatch(bool latch) { latch_ = latch; }
    float GetValue() const { return value_; }
    // The face state derived from the value: a frame's top row, a slider's
    // handle offset or a bar graph's lit rows.
    int GetPosition() const { return position_; }
    CAnimBitmap* GetImage() const { return image_.get(); }

protected:
    // Loads the "Filename" image when none is held yet, tells both "Frame
    // Count" pins and takes the image's cell size.
    void LoadImage();
    // Recomputes the position; repaints when it changed (or when forced).
    void CalcPosition(bool force_repaint = false);
    // Clamps and, when it changed, writes "Animation Position" with this face
    // as the source and runs the pin's delegates, this face's own included.
    void SetValueFromUser(float value);
    // A one-pixel grey frame and the placeholder picture.
    void DrawPlaceholder(CDC& dc);
    // The drag of the image's mouse response from the last point to (x, y).
    void DragValue(unsigned flags, int x, int y);
    CSize FaceSize() const;

    GuiPinIn<float> position_pin_;
    GuiPinIn<CString> filename_pin_;
    GuiPinIn<CString> hint_pin_;
    GuiPinIn<CString> menu_items_pin_;
    GuiPinIn<int> menu_selection_pin_;
    GuiPinOut<bool> mouse_down_out_;
    GuiPinIn<bool> mouse_down_in_;
    GuiPinIn<int> frame_count_in_;
    GuiPinOut<int> frame_count_out_;

private:
    void OnPositionPin();
    void OnFilenamePin();
    void SetMouseDown(bool down);
    void SetFrameCount(int count);

    SharedRef<CAnimBitmap> image_;
    int position_ = 0;
    float smoother_ = 0.0f;
    bool latch_ = false;
    float value_ = 0.0f;
};

// The pin table of "Image2" (index 0..8); the derived faces extend it.
bool Image2PinInfo(int index, PinDescription* out);
