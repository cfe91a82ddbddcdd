#pragma once
// "ListEntry3": shows the text of "Choice" in "Item List" and, when it
// takes the focus while "Writeable", edits it with an in-place drop-down
// list that writes the very variable wired to "Choice" (dropped at once
// when a press gave the focus). GUI thread only.
#include "controls/SubControl.h"

class Module_Info;

class ui_list_entry3 : public SubControl {
public:
    enum Pin : int { PN_CHOICE, PN_ITEM_LIST, PN_STYLE, kPinCount = PN_MENU_SELECTION + 1 };

    ui_list_entry3();

    static GuiModuleDescription* GetModuleInfo(GuiModuleDescription* out);
    static bool GetPinInfo(int index, PinDescription* out);
    // Null when allocation fails.
    static CObject* CreateInstance(Module_Info* type);

    // The base, then the editor when "Writeable".
    void SetFocus() override;
    // The base with the drop flag set.
    void LButtonDown(unsigned flags, int x, int y) override;

    GuiPinIn<int>& Choice() { return choice_; }
    GuiPinIn<CString>& ItemList() { return item_list_; }

protected:
    CString DisplayText() override;

private:
    void OpenEditor();

    GuiPinIn<int> choice_;
    GuiPinIn<CString> item_list_;
    bool drop_ = false;
};
