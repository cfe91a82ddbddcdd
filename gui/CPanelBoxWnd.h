#pragma once
// "Panel Group2": a titled frame drawn behind the controls it groups, from
// the skin image "lines" and in the text style "panel_group". It sits at
// the bottom of its parent's stacking order and only its frame band takes
// the mouse. Without "lines" in the skin it stays closed. GUI thread only.

#include "gui/CAnimBitmap.h"
#include "gui/CPaintObject.h"
#include "gui/ReferenceCounted.h"
#include "parameters/GuiPinTypes.h"
#include "platform/mfc/CObject.h"
#include "registry/RegistrationRecords.h"

class Module_Info;

class CPanelBoxWnd : public CPaintObject, public HasGuiPins, public CObject {
public:
    enum Pin : int { PN_TEXT, kPinCount };
    static constexpr int kZOrder = 1;
    static constexpr CSize kMaxSize{100, 60};
    static constexpr CSize kMinSize{16, 16};
    // How far inside the frame line the band that takes the mouse reaches.
    static constexpr int kHitBand = 4;

    CPanelBoxWnd();
    ~CPanelBoxWnd() override;

    static GuiModuleDescription* GetModuleInfo(GuiModuleDescription* out);
    static bool GetPinInfo(int index, PinDescription* out);
    static CObject* CreateInstance(Module_Info* type);

    // Code 10 (the module's name changed) repaints; the title stays the pin's.
    void OnNotify(Notifier* sender, int code, void* data) override;
    int GetZOrder() const override { return kZOrder; }
    bool HitTestLocal(CPoint point) override;
    CSize Measure(int available_width, int available_height) override;
    void Open() override;
    void Draw(CDC& dc) override;

    CString GetTitle() const { return text_pin_.GetValue(); }

private:
    void OnTextPin();
    // The typical character height of "panel_group".
    int TitleCharHeight();

    SharedRef<CAnimBitmap> frame_;
    GuiPinIn<CString> text_pin_;
};
