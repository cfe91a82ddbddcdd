#pragma once
// "List To Bools": a row of bool inputs selects an entry; the bool at
// position n (from 0) stands for the value n. "Value" set from outside turns
// the bool of the old entry false and that of the new one true. GUI thread
// only.
#include <array>

#include "controls/GuiSideModule.h"
#include "document/CUG.h"

class ui_enum_to_bools : public CUG {
    DECLARE_SERIAL(ui_enum_to_bools)
public:
    enum Pin { PN_VALUE, PN_SPARE, PN_COUNT };
    static constexpr std::array<PinDescription, PN_COUNT> kPins{
        UiPin(u"Value", DR_OUT, DT_ENUM, IO_AUTO_ENUM_LIST, u"{AUTO}"),
        UiPin(u"Spare", DR_IN, DT_BOOL, IO_AUTO_RENAME | IO_AUTO_DUPLICATE),
    };

    ui_enum_to_bools() = default;
    explicit ui_enum_to_bools(Module_Info* type) : CUG(type) {}
    ~ui_enum_to_bools() override { RemovePinsBeforeMembers(); }
    static CUG* CreateInstance(Module_Info* type);

    void Attach(bool loaded) override;
    void BindPlugVariable(int pin_id, Plug_decorator_sdk2* decorator) override;
    void OnFeatureUpdate(generic_control* control) override;
    void OnFeatureEdited(generic_feature* feature) override;
    // Any pin removed selects the first bool again.
    void RemovePlug(IPlug* pin) override;

private:
    UiEnumVariable value_{this};
    UiBoolControl* selected_ = nullptr;  // the bool of the current entry; not owned
};

inline constexpr ModuleRegistration kListToBoolsRecord =
    UiModuleRecord("List To Bools", NAME_LIST_TO_BOOLS, GROUP_SUB_CONTROLS, &ui_enum_to_bools::CreateInstance,
                   ui_enum_to_bools::kPins);
