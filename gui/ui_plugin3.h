#pragma once
// The painted panel object of a composited second-generation GUI: it lends
// the instance the panel's device context inside its rectangle, passes the
// mouse, placement, measuring and its context-menu entries, and gives the
// instance the panel's capture, invalidation, points and skin fonts. The
// host core is MpGuiHost. GUI thread only.
#include "gui/CPaintObject.h"
#include "gui/MpGuiHost.h"
#include "platform/mfc/CObject.h"

class ui_plugin3 : public CPaintObject, public CObject, public MpGuiHost {
public:
    explicit ui_plugin3(Module_Info3* type);
    // The instance's interfaces, then its GUI pins, then the painted object.
    ~ui_plugin3() override;
    // The factory the type record calls.
    static MpGuiPart* Create(Module_Info3* type);
    CObject* GetPanelObject() override { return this; }

    // Notification 60 as MpGuiHost says; the others: the painted default.
    void OnNotify(Notifier* sender, int code, void* data) override;
    bool RespondsToMouse() override { return true; }
    // The panel's items, then the instance's.
    void AddContextMenuItems(IContextMenuBuilder* builder, int x, int y) override;
    // The instance's range to the instance, other ids as the panel does.
    void OnContextMenuCommand(int id, int x, int y) override;
    void Open() override;
    void Close() override;
    // Placed, then arranged by the instance.
    void SetRect(const CRect& rect) override;
    // The instance's answer, unchanged.
    CSize Measure(int available_width, int available_height) override;
    // The instance paints with the clip narrowed to the rectangle.
    void Draw(CDC& dc) override;
    // Activated (the focus through the parent), then the instance.
    void LButtonDown(unsigned flags, int x, int y) override;
    void LButtonUp(unsigned flags, int x, int y) override;
    void MouseMove(unsigned flags, int x, int y) override;

    bool HoldsCapture() override;

protected:
    void OnModuleSet(CUG* old_module, CUG* module) override;
    void OnSetCapture() override;
    void OnReleaseCapture() override;
    void OnInvalidate(const vnmp::MpRect* rect) override;
    void OnMapPoint(vnmp::MpPoint& point) override;
    int32_t OnGetFontInfo(const std::u16string& style, vnmp::MpFontInfo& info, intptr_t& font) override;
};

// The skin style of that (lower-case) name as a second-generation GUI gets
// it; -1 (and zeros) without a skin.
int32_t MpFontInfoOf(CVisualOb& visual, const std::u16string& style, vnmp::MpFontInfo& info, intptr_t& font);
