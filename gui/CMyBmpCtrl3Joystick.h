#pragma once
// "ImageJoystick": an "Image2" face whose image moves inside its rectangle
// in two dimensions; dragging it anywhere moves it, and the position goes
// out on "Position X" and "Position Y" (0..1, X = 0 at the left edge, Y = 0
// at the bottom edge). GUI thread only.

#include "gui/CMyBmpCtrl3.h"

class CMyBmpCtrl3Joystick : public CMyBmpCtrl3 {
public:
    enum JoystickPin : int { PN_POSITION_X = kPinCount, PN_POSITION_Y, kJoystickPinCount };

    CMyBmpCtrl3Joystick();

    static GuiModuleDescription* GetModuleInfo(GuiModuleDescription* out);
    static bool GetPinInfo(int index, PinDescription* out);
    static CObject* CreateInstance(Module_Info* type);

    bool RespondsToMouse() override { return true; }
    // The room offered, between one and two image cells each way.
    CSize Measure(int available_width, int available_height) override;
    void MouseMove(unsigned flags, int x, int y) override;
    CPoint GetFaceOrigin() override;

    float GetX() const { return x_; }
    float GetY() const { return y_; }

private:
    void OnPositionXPin();
    void OnPositionYPin();
    // Stores a changed coordinate and writes it to its pin with this face as the source.
    void MoveTo(float x, float y);

    GuiPinIn<float> x_pin_;
    GuiPinIn<float> y_pin_;
    float x_ = 0.0f;
    float y_ = 0.0f;
};
