#pragma once
// The feature edit box whose style is a font category of the skin (0
// normal, 1 to 3 headings, 4 to 6 user styles): the in-place editor of
// editable text displays. Features: "Text" and "Style". GUI thread only.

#include "gui/CFeatureEdit.h"

class CMyEdit2 : public CFeatureEdit {
public:
    CMyEdit2() = default;
    ~CMyEdit2() override;

    bool GetFeature(int32_t index, FeatureInfo& info) override;
    control_addin<short, MetaData_none>& Style() { return style_; }

protected:
    const SkinFontInfo& WidgetFontStyle() override;

private:
    control_addin<short, MetaData_none> style_{this};
};
