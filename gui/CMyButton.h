#pragma once
// A push button on a panel: a native button that is also a window-backed
// visual. Pressing it (mouse or space bar) sets the watched parameter to
// normalised 1 and its Position feature to 1; releasing sets both to 0.
// It never shows the parameter's value. GUI thread only.

#include <memory>

#include "document/ParamWatcher.h"
#include "gui/CWndOb.h"
#include "parameters/control_std.h"
#include "parameters/has_features.h"
#include "platform/wnd/CControls.h"

class CMyButton : public CButton, public CWndOb, public ParamWatcher, public has_features {
public:
    explicit CMyButton(const CString& caption);
    ~CMyButton() override;

    // Makes the button window, then opens as a visual.
    void Open() override;
    // (20, 15) without a caption, else the caption's extent plus (8, 4).
    CSize GetMinSize() override;
    CSize Measure(int available_width, int available_height) override;
    void OnParameterValue() override {}
    void OnParameterChange() override {}
    // 0: "Position".
    bool GetFeature(int32_t index, FeatureInfo& info) override;

    control_std<float, MetaData_ranged<float>>& Position() { return position_; }

protected:
    void OnLButtonDown(vn::wnd::UINT flags, CPoint point) override;
    void OnLButtonUp(vn::wnd::UINT flags, CPoint point) override;
    void OnKeyDown(vn::wnd::UINT key, vn::wnd::UINT repeat, vn::wnd::UINT flags) override;
    void OnKeyUp(vn::wnd::UINT key, vn::wnd::UINT repeat, vn::wnd::UINT flags) override;
    void OnChar(vn::wnd::UINT ch, vn::wnd::UINT repeat, vn::wnd::UINT flags) override;
    void OnSetFocus(CWnd* old) override;

private:
    void Press(float value);

    control_std<float, MetaData_ranged<float>> position_;
    CString caption_;
    std::shared_ptr<CFont> font_;  // set on the window while it lives
};
