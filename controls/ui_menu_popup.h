#pragma once
// "VN Popup Menu": shows "Heading" and pops up a menu of the entries of
// "Item List" (the first kMaxEntries), the one whose value is "Choice"
// checked, on a left press and on the release of Return, Space, Up or
// Down. A chosen entry's value is written to "Choice", and then 0 when
// "Momentary" is on. GUI thread only.
#include "controls/SubControl.h"

class Module_Info;

class ui_menu_popup : public SubControl {
public:
    enum Pin : int {
        PN_CHOICE,
        PN_ITEM_LIST,
        PN_STYLE,
        PN_HEADING = PN_MENU_SELECTION + 1,
        PN_MOMENTARY,
        kPinCount,
    };
    // Entry i of the list is command kListCommandFirst + i.
    static constexpr int kListCommandFirst = 41401;
    static constexpr int kMaxEntries = 899;
    static constexpr int kListGroup = 100;

    ui_menu_popup();

    static GuiModuleDescription* GetModuleInfo(GuiModuleDescription* out);
    static bool GetPinInfo(int index, PinDescription* out);
    // Null when allocation fails.
    static CObject* CreateInstance(Module_Info* type);

    // The base, then the menu.
    void LButtonDown(unsigned flags, int x, int y) override;
    // The base, then the menu for Return, Space, Up and Down.
    void KeyUp(int key, int repeat, int flags) override;
    // List commands set "Choice"; the rest as every sub-control.
    void OnContextMenuCommand(int id, int x, int y) override;

    GuiPinIn<int>& Choice() { return choice_; }
    GuiPinIn<CString>& ItemList() { return item_list_; }
    GuiPinIn<CString>& Heading() { return heading_; }
    GuiPinIn<bool>& Momentary() { return momentary_; }

protected:
    CString DisplayText() override { return heading_.GetValue(); }
    int LastSelectionCommand() const override { return kListCommandFirst - 1; }

private:
    void PopUp();

    GuiPinIn<int> choice_;
    GuiPinIn<CString> item_list_;
    GuiPinIn<CString> heading_;
    GuiPinIn<bool> momentary_;
};
