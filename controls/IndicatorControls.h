#pragma once
// Document sides of the display-only controls "LED Indicator", "Peak
// Meter" and "Volt Meter": they show a reading the audio side sends back
// (the GUI "patchValue" pin) and keep one value for all programs. GUI
// thread only.
#include "controls/CControl.h"
#include "document/GuiBindingTypes.h"

// The shared part: the reading, scaled for the panel.
class IndicatorControl : public ValueEchoingControl<CControl> {
public:
    // Archive creation passes no module description.
    IndicatorControl(Module_Info* type, int reading_pin, float scale);

    float GetFloatValue(int patch) override;

protected:
    // A read-only film strip of the skin image, its position bound to the
    // patch parameter's normalised field (the audio side's reading).
    void CreateStripFace(CVisualOb* parent, const char16_t* image);

private:
    int reading_pin_ = -1;
    float scale_ = 1.0f;
};

class Ctl_LED : public IndicatorControl {
    DECLARE_SERIAL(Ctl_LED)
public:
    Ctl_LED();
    explicit Ctl_LED(Module_Info* type);
    static CUG* CreateInstance(Module_Info* type) { return new Ctl_LED(type); }
    static constexpr const char16_t* kImage = u"led";
    void CreatePanelObject(CVisualOb* parent, GuiPinOwnerMap*) override { CreateStripFace(parent, kImage); }
};

// The reading is a percentage: the panel sees a hundredth of it.
class Ctl_PeakMeter : public IndicatorControl {
    DECLARE_SERIAL(Ctl_PeakMeter)
public:
    static constexpr float kScale = 0.01f;
    Ctl_PeakMeter();
    explicit Ctl_PeakMeter(Module_Info* type);
    static CUG* CreateInstance(Module_Info* type) { return new Ctl_PeakMeter(type); }
    static constexpr const char16_t* kImage = u"bar_graph1";
    void CreatePanelObject(CVisualOb* parent, GuiPinOwnerMap*) override { CreateStripFace(parent, kImage); }
};

// Shows the reading as text (three, two or one decimals by size).
class Ctl_VoltMeter : public IndicatorControl {
    DECLARE_SERIAL(Ctl_VoltMeter)
public:
    Ctl_VoltMeter();
    explicit Ctl_VoltMeter(Module_Info* type);
    static CUG* CreateInstance(Module_Info* type) { return new Ctl_VoltMeter(type); }
    // An opaque black label across its cell that shows the reading's text.
    void CreatePanelObject(CVisualOb* parent, GuiPinOwnerMap* owners) override;
};
