#pragma once
// "Increment": steps the enumeration value that "Value" watches to the next
// entry of its list when the "Increment" button is released, to the
// previous one when "Decrement" is; "Wrap" lets the ends wrap round. GUI
// thread only.
#include <array>

#include "controls/GuiSideModule.h"
#include "document/CUG.h"

class ui_incrementor : public CUG {
    DECLARE_SERIAL(ui_incrementor)
public:
    enum Pin { PN_VALUE, PN_INCREMENT, PN_DECREMENT, PN_WRAP, PN_COUNT };
    static constexpr std::array<PinDescription, PN_COUNT> kPins{
        UiPin(u"Value", DR_IN, DT_ENUM),
        UiPin(u"Increment", DR_IN, DT_BOOL),
        UiPin(u"Decrement", DR_IN, DT_BOOL),
        UiPin(u"Wrap", DR_OUT, DT_BOOL),
    };

    ui_incrementor() = default;
    explicit ui_incrementor(Module_Info* type) : CUG(type) {}
    ~ui_incrementor() override { RemovePinsBeforeMembers(); }
    static CUG* CreateInstance(Module_Info* type);

    void BindPlugVariable(int pin_id, Plug_decorator_sdk2* decorator) override;
    void OnFeatureUpdate(generic_control* control) override;

private:
    UiEnumControl value_{this};
    UiBoolControl increment_{this};
    UiBoolControl decrement_{this};
    variable<bool, MetaData_none> wrap_;
};

// "Increment2": the same, stepping when its "Increment" or "Decrement"
// output is set from outside to false (a button's release).
class ui_incrementor2 : public CUG {
    DECLARE_SERIAL(ui_incrementor2)
public:
    enum Pin { PN_VALUE, PN_INCREMENT, PN_DECREMENT, PN_WRAP, PN_COUNT };
    static constexpr std::array<PinDescription, PN_COUNT> kPins{
        UiPin(u"Value", DR_IN, DT_ENUM),
        UiPin(u"Increment", DR_OUT, DT_BOOL),
        UiPin(u"Decrement", DR_OUT, DT_BOOL),
        UiPin(u"Wrap", DR_OUT, DT_BOOL),
    };

    ui_incrementor2() = default;
    explicit ui_incrementor2(Module_Info* type) : CUG(type) {}
    ~ui_incrementor2() override { RemovePinsBeforeMembers(); }
    static CUG* CreateInstance(Module_Info* type);

    void BindPlugVariable(int pin_id, Plug_decorator_sdk2* decorator) override;
    void OnFeatureEdited(generic_feature* feature) override;

private:
    UiEnumControl value_{this};
    UiBoolVariable increment_{this};
    UiBoolVariable decrement_{this};
    variable<bool, MetaData_none> wrap_;
};

inline constexpr ModuleRegistration kIncrementRecord =
    UiModuleRecord("Increment", NAME_INCREMENT, GROUP_HIDDEN, &ui_incrementor::CreateInstance, ui_incrementor::kPins);
inline constexpr ModuleRegistration kIncrement2Record =
    UiModuleRecord("Increment2", NAME_INCREMENT2, GROUP_MISC, &ui_incrementor2::CreateInstance, ui_incrementor2::kPins);
