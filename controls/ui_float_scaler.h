#pragma once
// "UiFloatScaler": shows a value scaled for a panel. "Value Out" is
// ("Value In" - "Add") / "Multiply by"; a "Value Out" set from outside goes
// back as "Add" + "Value Out" x "Multiply by". Changing "Multiply by" or
// "Add" by itself transfers nothing. GUI thread only.
#include <array>

#include "controls/GuiSideModule.h"
#include "document/CUG.h"

class ui_float_scaler : public CUG {
    DECLARE_SERIAL(ui_float_scaler)
public:
    enum Pin { PN_VALUE_OUT, PN_MULTIPLY_BY, PN_ADD, PN_VALUE_IN, PN_COUNT };
    static constexpr std::array<PinDescription, PN_COUNT> kPins{
        UiPin(u"Value Out", DR_OUT, DT_FLOAT),
        UiPin(u"Multiply by", DR_OUT, DT_FLOAT),
        UiPin(u"Add", DR_OUT, DT_FLOAT),
        UiPin(u"Value In", DR_IN, DT_FLOAT),
    };
    // "Multiply by" of a newly inserted module.
    static constexpr float kInitialFactor = 0.1f;

    ui_float_scaler() = default;
    explicit ui_float_scaler(Module_Info* type) : CUG(type) {}
    ~ui_float_scaler() override { RemovePinsBeforeMembers(); }
    static CUG* CreateInstance(Module_Info* type);

    void Attach(bool loaded) override;
    void BindPlugVariable(int pin_id, Plug_decorator_sdk2* decorator) override;
    void OnFeatureUpdate(generic_control* control) override;
    void OnFeatureEdited(generic_feature* feature) override;

private:
    UiFloatVariable value_out_{this};
    UiFloatVariable factor_{this};
    UiFloatVariable offset_{this};
    UiFloatControl value_in_{this};
    bool transferring_ = false;
};

inline constexpr ModuleRegistration kUiFloatScalerRecord =
    UiModuleRecord("UiFloatScaler", NAME_UI_FLOAT_SCALER, GROUP_SUB_CONTROLS, &ui_float_scaler::CreateInstance,
                   ui_float_scaler::kPins);
