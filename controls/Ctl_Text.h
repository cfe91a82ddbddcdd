#pragma once
// Document side of "Text Entry": one text kept per program and sent out of
// "Text Out". A text entry titled "Program Name" also lists the programs:
// one entry per program, valued 0 to count - 1, each named with the text
// that program stores. GUI thread only.
#include "controls/CControl.h"
#include "document/GuiBindingTypes.h"

class Ctl_Text : public ValueEchoingControl<CControl> {
    DECLARE_SERIAL(Ctl_Text)
public:
    static constexpr const char16_t* kProgramNameTitle = u"Program Name";

    Ctl_Text();
    explicit Ctl_Text(Module_Info* type);
    static CUG* CreateInstance(Module_Info* type) { return new Ctl_Text(type); }

    using CControl::GetValueText;
    using CControl::SetValueText;
    void SetValueText(int patch, const CString& text) override;
    CString GetValueText(int patch) override;

    // Only for the "Program Name" title; otherwise the base answers.
    CString GetEnumList() override;
    int GetEnumMaximum() override;

    // An edit box of the text; beside it a browse button whose choice
    // becomes the text when the text feeds a file name.
    void CreatePanelObject(CVisualOb* parent, GuiPinOwnerMap* owners) override;

    // True when "Text Out" is wired and the first input it feeds takes a
    // file name.
    bool FeedsFilenamePin();
    // The text program `program` stores; the current text when the module
    // has no patch memory.
    CString GetProgramText(int program);

private:
    bool IsProgramNameList() { return GetTitle() == kProgramNameTitle; }
    GuiTextVariable* Value() const;
};
