#pragma once
// "Bools to List": one bool output per entry of the list that "Value"
// watches, named after the entry, the one of the current entry true. A
// bool set true from outside selects its entry. A new list renames the
// bools and adds or removes pins to match. GUI thread only.
#include <array>

#include "controls/GuiSideModule.h"
#include "document/CUG.h"

class ui_bools_to_enum : public CUG {
    DECLARE_SERIAL(ui_bools_to_enum)
public:
    enum Pin { PN_VALUE, PN_SPARE, PN_COUNT };
    static constexpr std::array<PinDescription, PN_COUNT> kPins{
        UiPin(u"Value", DR_IN, DT_ENUM),
        UiPin(u"Spare", DR_OUT, DT_BOOL, IO_AUTO_RENAME),
    };

    ui_bools_to_enum() = default;
    explicit ui_bools_to_enum(Module_Info* type) : CUG(type) {}
    ~ui_bools_to_enum() override { RemovePinsBeforeMembers(); }
    static CUG* CreateInstance(Module_Info* type);

    void Attach(bool loaded) override;
    void BindPlugVariable(int pin_id, Plug_decorator_sdk2* decorator) override;
    void OnFeatureUpdate(generic_control* control) override;
    void OnFeatureUpdate2(generic_control* control) override;
    void OnFeatureEdited(generic_feature* feature) override;

private:
    CString List() const;
    // Every bool from the current value.
    void Update();
    // Names, adds and removes bool pins after the list now watched.
    void RebuildPins();

    UiEnumControl value_{this};
    bool transferring_ = false;
};

inline constexpr ModuleRegistration kBoolsToListRecord =
    UiModuleRecord("Bools to List", NAME_BOOLS_TO_LIST, GROUP_SUB_CONTROLS, &ui_bools_to_enum::CreateInstance,
                   ui_bools_to_enum::kPins);
