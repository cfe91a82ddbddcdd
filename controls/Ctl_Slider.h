#pragma once
// Document side of "Slider": one float between the bounds of its value
// variable, shown as a slider, knob or button with an optional readout.
// The button kinds read as one of the two bounds. GUI thread only.
#include "controls/CControl.h"
#include "document/GuiBindingTypes.h"

class Ctl_Slider : public ValueEchoingControl<CControl> {
    DECLARE_SERIAL(Ctl_Slider)
public:
    // "Appearance" settings (the pin's list).
    enum Appearance : int {
        kNone = -1,
        kPlainSlider = 0,
        kVertSlider,
        kHorizSlider,
        kKnob,
        kButton,
        kButtonToggle,
        kPlainButton,
        kSmallKnob,
        kSmallButton,
        kSmallButtonToggle,
    };

    Ctl_Slider();
    explicit Ctl_Slider(Module_Info* type);
    static CUG* CreateInstance(Module_Info* type) { return new Ctl_Slider(type); }

    using CControl::GetValueText;
    using CControl::SetValueText;
    // Whatever the datatype: the text's leading number.
    void SetValueText(int patch, const CString& text) override;
    void SetFloatValue(int patch, double value) override;
    // The stored value; a button kind snaps it to the nearer bound (the
    // upper one when both are as near).
    float GetFloatValue(int patch) override;

    // generic_parameter, for DT_DOUBLE: the value's place between the bounds.
    float GetNormalized() override;
    void SetNormalized(float normalized) override;
    CString NormalizedToText(float normalized) override;

    // Only "Short Name", without the plain module's property flag.
    bool GetFeature(int32_t index, FeatureInfo& info) override;

    // The face by "Appearance" (a native slider or button, a film strip of
    // the skin, or none) and, unless "Show Readout" says otherwise, an
    // editable readout below it, stacked in one group in the given visual.
    void CreatePanelObject(CVisualOb* parent, GuiPinOwnerMap* owners) override;
    // The skin image of a film-strip appearance; null for the others.
    static const char16_t* FaceImage(int appearance);

    // The "Appearance" setting; 0 without that pin.
    int GetAppearance() const { return PinSettingAsInt(u"Appearance", kPlainSlider); }
    static bool IsButtonKind(int appearance);

private:
    GuiFloatVariable* Value() const;
    float Minimum() const;
    float Maximum() const;
};
