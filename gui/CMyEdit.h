#pragma once
// An edit box on a panel that shows the watched parameter's value text and
// writes what was typed back when it loses the focus (Enter and Tab move
// the focus on), never on each keystroke. Read-only while the parameter
// is not editable. GUI thread only.

#include <memory>

#include "document/ParamWatcher.h"
#include "gui/ToolTipWidget.h"
#include "platform/wnd/CControls.h"

class CMyEdit : public ToolTipWidget<CEdit>, public ParamWatcher {
public:
    // The datatype code of the value shown (text fills its cell's width).
    explicit CMyEdit(int datatype);
    ~CMyEdit() override;

    // Makes the edit box, opens as a visual and shows the value.
    void Open() override;
    // The width of the characters (6, or 4 for a value that is not text;
    // or the width set) plus 2, the height of one character.
    CSize GetMinSize() override;
    CSize Measure(int available_width, int available_height) override;
    CString GetToolTipText() override;

    void OnParameterValue() override;
    void OnParameterChange() override;
    void SetParameter(generic_parameter* parameter) override;

    // Characters wide (-1: by datatype).
    void SetWidthInCharacters(int count) { width_chars_ = count; }
    bool IsDirty() const { return dirty_; }

protected:
    bool OnReflectedCommand(vn::wnd::UINT code) override;
    void OnLButtonDown(vn::wnd::UINT flags, CPoint point) override;
    void OnChar(vn::wnd::UINT ch, vn::wnd::UINT repeat, vn::wnd::UINT flags) override;
    void OnKillFocus(CWnd* next) override;
    void OnSetFocus(CWnd* old) override;

private:
    int width_chars_ = -1;
    int datatype_;
    bool dirty_ = false;
    std::shared_ptr<CFont> font_;  // set on the window while it lives
};
