#pragma once
// The feature edit box whose style is a skin text style by name: the
// editor of the text-entry sub-control. It aligns its text as the style
// says, lies above its sibling windows and asks for the size of "8888.8"
// (or less when less is available). No features are listed. GUI thread
// only.

#include "gui/CFeatureEdit.h"

class CMyEdit3 : public CFeatureEdit {
public:
    CMyEdit3() = default;
    ~CMyEdit3() override;

    CSize Measure(int available_width, int available_height) override;
    control_addin<CString, MetaData_none>& Style() { return style_; }

protected:
    const SkinFontInfo& WidgetFontStyle() override;
    vn::wnd::DWORD AlignmentStyle() override;
    void OnWindowMade() override;

private:
    control_addin<CString, MetaData_none> style_{this};
};
