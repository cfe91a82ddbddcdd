#pragma once
// "ImageTinted": an "Image2" face that draws a mask image in one colour,
// given as hue, saturation and brightness (0..1) on pins. An output pin
// that is wired wins over the input pin of the same name. GUI thread only.

#include "gui/CMyBmpCtrl3.h"

class CMyBmpCtrl3Tinted : public CMyBmpCtrl3 {
public:
    enum TintPin : int {
        PN_HUE_OUT = kPinCount,
        PN_SATURATION_OUT,
        PN_BRIGHTNESS_OUT,
        PN_HUE_IN,
        PN_SATURATION_IN,
        PN_BRIGHTNESS_IN,
        kTintPinCount
    };

    CMyBmpCtrl3Tinted();

    static GuiModuleDescription* GetModuleInfo(GuiModuleDescription* out);
    static bool GetPinInfo(int index, PinDescription* out);
    static CObject* CreateInstance(Module_Info* type);

    // The first tint comes from the pins as they stand when the face opens.
    void Open() override;
    void Draw(CDC& dc) override;
    int GetImageKind() const override { return kSkinMaskImage; }

    vn::gdi::COLORREF GetTint() const { return tint_; }

private:
    void UpdateTint();
    // Any of the six pins changed: a new tint, and a repaint.
    void OnTintPin();

    GuiPinOut<float> hue_out_;
    GuiPinOut<float> saturation_out_;
    GuiPinOut<float> brightness_out_;
    GuiPinIn<float> hue_in_;
    GuiPinIn<float> saturation_in_;
    GuiPinIn<float> brightness_in_;
    vn::gdi::COLORREF tint_ = 0;
};

// Hue, saturation and brightness (each clamped to 0..1) as a Windows colour
// value, each channel raised to 1/2.2.
vn::gdi::COLORREF TintFromHsv(float hue, float saturation, float brightness);
