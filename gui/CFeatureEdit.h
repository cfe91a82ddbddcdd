#pragma once
// The edit box whose text, font style and line mode are connection points
// (features) that its owner connects to variables of its own: it shows the
// connected text and writes what was typed back, with itself as the source,
// when it loses the focus. Set to close on focus loss (an in-place editor),
// its parent deletes it right after that commit. The two kinds differ in
// how the style is given (CMyEdit2: a font category, CMyEdit3: a style
// name). GUI thread only.

#include <memory>

#include "gui/ToolTipWidget.h"
#include "parameters/control_std.h"
#include "parameters/has_features.h"
#include "platform/wnd/CControls.h"

class SkinFontInfo;

class CFeatureEdit : public ToolTipWidget<CEdit>, public has_features {
public:
    CFeatureEdit();
    ~CFeatureEdit() override;

    // Makes the edit box (several lines when Multiline is on), opens as a
    // visual and shows the text.
    void Open() override;
    // The width of the characters (6, or the width set) plus 2, the height
    // of one character, in the widget's style.
    CSize GetMinSize() override;
    CString GetToolTipText() override { return {}; }
    // The Text control: the window shows the new text.
    void OnFeatureUpdate(generic_control* control) override;

    control_addin<CString, MetaData_none>& Text() { return text_; }
    control_addin<bool, MetaData_none>& Multiline() { return multiline_; }
    void SetWidthInCharacters(int count) { width_chars_ = count; }
    void SetCloseOnFocusLoss(bool close) { close_on_focus_loss_ = close; }
    bool IsDirty() const { return dirty_; }

protected:
    // The text style of the widget's font.
    virtual const SkinFontInfo& WidgetFontStyle() = 0;
    // Further edit styles of the window.
    virtual vn::wnd::DWORD AlignmentStyle() { return 0; }
    virtual void OnWindowMade() {}

    bool OnReflectedCommand(vn::wnd::UINT code) override;
    void OnLButtonDown(vn::wnd::UINT flags, CPoint point) override;
    void OnChar(vn::wnd::UINT ch, vn::wnd::UINT repeat, vn::wnd::UINT flags) override;
    void OnKillFocus(CWnd* next) override;
    void OnSetFocus(CWnd* old) override;

    control_addin<CString, MetaData_none> text_{this};
    control_addin<bool, MetaData_none> multiline_{this};

private:
    int width_chars_ = -1;
    bool dirty_ = false;
    bool close_on_focus_loss_ = false;
    std::shared_ptr<CFont> font_;  // set on the window while it lives
};
