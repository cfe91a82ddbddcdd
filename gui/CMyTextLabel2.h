#pragma once
// An editable text display: word-wrapped text in a font category of the
// skin, inside a 3-pixel inset filled with the style's background. Its
// text, style, mode and line mode are features that its owner connects to
// variables of its own. A click or Enter opens an in-place edit box over
// it that shares those variables and deletes itself when the focus leaves
// it. CMyTextLabel3 is the variant whose size is always that of "8888.8"
// plus 6. GUI thread only.

#include "gui/CPaintObject.h"
#include "parameters/control_std.h"
#include "parameters/has_features.h"

class CMyTextLabel2 : public CPaintObject, public has_features {
public:
    CMyTextLabel2();

    bool RespondsToMouse() override { return true; }
    // 4 x 4 in a panel view, else the extent of "8888.8".
    CSize GetMinSize() override;
    // The minimum size; a sizable display takes less room when less is
    // given, but at least 10 each way.
    CSize Measure(int available_width, int available_height) override;
    void Char(int character, int repeat, int flags) override;
    void Draw(CDC& dc) override;
    void LButtonDown(unsigned flags, int x, int y) override;
    void LButtonUp(unsigned flags, int x, int y) override;
    // 0 "Text", 1 "Style", 2 "Mode", 3 "Multiline".
    bool GetFeature(int32_t index, FeatureInfo& info) override;
    void OnFeatureUpdate(generic_control* control) override;

    // Whether a click or Enter starts in-place editing.
    virtual bool CanEdit() { return true; }
    // Opens the in-place editor over the display.
    virtual void BeginEdit();

    control_addin<CString, MetaData_none>& Text() { return text_; }
    control_addin<short, MetaData_none>& Style() { return style_; }
    control_addin<bool, MetaData_none>& Multiline() { return multiline_; }
    control_std<short, MetaData_none>& Mode() { return mode_; }

protected:
    // The extent of "8888.8" in the style's font.
    CSize ProbeExtent();

private:
    control_addin<short, MetaData_none> style_{this};
    control_addin<CString, MetaData_none> text_{this};
    control_addin<bool, MetaData_none> multiline_{this};
    // Listed and connectable; the display does not read it.
    control_std<short, MetaData_none> mode_;
};

class CMyTextLabel3 : public CMyTextLabel2 {
public:
    CMyTextLabel3();
    CSize GetMinSize() override;
};
