#pragma once
// A vertical track bar on a panel, its maximum at the top, showing the
// watched parameter's normalised value on a scale of 0 to 100. GUI thread
// only.

#include "document/ParamWatcher.h"
#include "gui/CWndOb.h"
#include "platform/wnd/CControls.h"

class CMySliderCtrl : public CSliderCtrl, public CWndOb, public ParamWatcher {
public:
    // The track bar's scale.
    static constexpr int kRange = 100;

    CMySliderCtrl();
    ~CMySliderCtrl() override;

    // Makes the track bar, opens as a visual and shows the value.
    void Open() override;
    CSize GetMinSize() override { return CSize(30, 56); }
    CSize Measure(int available_width, int available_height) override;
    // The thumb at 100 - 100 x normalised (rounded).
    void OnParameterValue() override;

protected:
    // Any move of the thumb: normalised = (maximum - position) / 100.
    bool OnReflectedScroll(vn::wnd::UINT message, vn::wnd::UINT code, vn::wnd::UINT pos) override;
    void OnSetFocus(CWnd* old) override;
};
