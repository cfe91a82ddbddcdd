#pragma once
// Document side of "List Entry": a choice among the entries of whatever
// list input its "Choice" output is wired to. The value is a 16-bit signed
// integer. GUI thread only.
#include "controls/CControl.h"
#include "document/GuiBindingTypes.h"

class Ctl_Combo : public ValueEchoingControl<CControl> {
    DECLARE_SERIAL(Ctl_Combo)
public:
    // "Appearance" settings (the pin's list).
    enum Appearance : int {
        kComboBox = 0,
        kLedStack,
        kLabeledLedStack,
        kSelector,
        kButtonStack,
        kRotarySwitch,
        kRotaryNoText,
        kUpDownSelect,
    };
    // The item list without a wired "Choice".
    static constexpr const char16_t* kNoList = u"<none>";

    Ctl_Combo();
    explicit Ctl_Combo(Module_Info* type);
    static CUG* CreateInstance(Module_Info* type) { return new Ctl_Combo(type); }

    using CControl::GetValueText;
    using CControl::SetValueText;
    // Whatever the datatype: the text's leading integer.
    void SetValueText(int patch, const CString& text) override;
    // Keeps the low 16 bits.
    void SetEnumValue(int patch, int value) override;
    int GetEnumValue(int patch) override;

    // The list of the pin at the other end of "Choice"'s first wire, or
    // "<none>" when there is no wire or that list is empty.
    CString GetEnumList() override;

    // PLUG_EVENT_ENUM_LIST_CHANGED: the module's handling, then any face but
    // the combo box is rebuilt so its items follow the list.
    // PLUG_EVENT_SETTING_CHANGED: the fed input's new setting becomes the
    // value.
    void OnPlugNotify(IPlug* pin, IPlug* origin, int event) override;

    int GetAppearance() const { return PinSettingAsInt(u"Appearance", kComboBox); }

    // The face of the appearance in the given visual (controls/ListEntryFace.cpp).
    void CreatePanelObject(CVisualOb* face, GuiPinOwnerMap* owners) override;

    // The item list becomes the list of the control's patch parameter, so
    // that the host's normalised value and the combo box's entries cover
    // the wired list (the parameter is made with an empty one).
    void PublishItemList();

private:
    GuiEnumVariable* Value() const;
};
