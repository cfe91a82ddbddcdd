#pragma once
// "UiAnimationScaleDb": a level in dB ("Db") becomes the position of a meter
// animation ("Animation Position", 0 to 1) over three straight pieces that
// meet at -3 dB (0.4) and -8.75 dB (0.1125). Nothing goes the other way.
// GUI thread only.
#include <array>

#include "controls/GuiSideModule.h"
#include "document/CUG.h"

class ui_animation_scaler_db : public CUG {
    DECLARE_SERIAL(ui_animation_scaler_db)
public:
    enum Pin { PN_ANIMATION_POSITION, PN_DB, PN_COUNT };
    static constexpr std::array<PinDescription, PN_COUNT> kPins{
        UiPin(u"Animation Position", DR_OUT, DT_FLOAT),
        UiPin(u"Db", DR_IN, DT_FLOAT),
    };

    ui_animation_scaler_db() = default;
    explicit ui_animation_scaler_db(Module_Info* type) : CUG(type) {}
    ~ui_animation_scaler_db() override { RemovePinsBeforeMembers(); }
    static CUG* CreateInstance(Module_Info* type);

    // The position for a level: limited to 0..1, 0 for a level that is not a
    // number.
    static float PositionOf(float db);

    void BindPlugVariable(int pin_id, Plug_decorator_sdk2* decorator) override;
    void OnFeatureUpdate(generic_control* control) override;

private:
    UiFloatVariable position_{this};
    UiFloatControl db_{this};
};

inline constexpr ModuleRegistration kUiAnimationScaleDbRecord =
    UiModuleRecord("UiAnimationScaleDb", NAME_UI_ANIMATION_SCALE_DB, GROUP_SUB_CONTROLS,
                   &ui_animation_scaler_db::CreateInstance, ui_animation_scaler_db::kPins);
