#pragma once
// A drop-down list on a panel, driven by GUI pins: the list's entries come
// from an enumeration-list text, the chosen entry's value is the Value pin
// (written with the pin as the source), and the pins' menu items add
// context-menu entries whose choice is sent as a pulse. A list set to close
// on focus loss (a temporary popup) is deleted by its parent when the focus
// leaves it. GUI thread only.

#include <memory>

#include "gui/ToolTipWidget.h"
#include "parameters/GuiPinTypes.h"
#include "platform/wnd/CControls.h"

class SkinFontInfo;

class CMyComboBox3 : public ToolTipWidget<CComboBox>, public HasGuiPins {
public:
    // The room below the field that the dropped list may take (pixels).
    static constexpr int kDropRoom = 100;
    // Pin indices.
    enum Pin { PN_VALUE, PN_LIST_OF_VALUES, PN_STYLE, PN_MENU_ITEMS, PN_MENU_SELECTION, PN_HINT };

    CMyComboBox3();
    ~CMyComboBox3() override;

    // Makes the list (with the drop room), fills it and selects the value.
    void Open() override;
    // The window keeps the drop room below the rectangle.
    void SetRect(const CRect& rect) override;
    // The extent of "8888.8" with the edges, or less when less is available.
    CSize Measure(int available_width, int available_height) override;
    CString GetToolTipText() override { return hint_.GetValue(); }
    void AddContextMenuItems(IContextMenuBuilder* builder, int x, int y) override;
    void OnContextMenuCommand(int id, int x, int y) override;

    void SetCloseOnFocusLoss(bool close) { close_on_focus_loss_ = close; }
    GuiPinIn<int>& Value() { return value_; }
    GuiPinIn<CString>& ListOfValues() { return list_; }
    GuiPinIn<CString>& StyleName() { return style_; }
    GuiPinIn<CString>& MenuItems() { return menu_items_; }
    GuiPinIn<int>& MenuSelection() { return menu_selection_; }
    GuiPinIn<CString>& Hint() { return hint_; }

protected:
    bool OnReflectedCommand(vn::wnd::UINT code) override;
    void OnLButtonDown(vn::wnd::UINT flags, CPoint point) override;
    void OnChar(vn::wnd::UINT ch, vn::wnd::UINT repeat, vn::wnd::UINT flags) override;
    void OnKillFocus(CWnd* next) override;

private:
    // The entries of the list text, each with its value as item data.
    void Refill();
    // The first item whose value is the Value pin's, else item 0.
    void SelectCurrent();
    void OnListChanged();
    const SkinFontInfo& FontStyle();

    GuiPinIn<int> value_;
    GuiPinIn<CString> list_;
    GuiPinIn<CString> style_;
    GuiPinIn<CString> menu_items_;
    GuiPinIn<int> menu_selection_;
    GuiPinIn<CString> hint_;
    bool close_on_focus_loss_ = false;
    std::shared_ptr<CFont> font_;  // set on the window while it lives
};
