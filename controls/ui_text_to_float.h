#pragma once
// "Text To Float": a float ("Value") shown as text ("Text") with a chosen
// number of decimal places ("Decimal Places", "<auto>" lets the magnitude
// choose); text typed into "Text" goes back as a number. Numbers are read
// and written the same under any locale. GUI thread only.
#include <array>

#include "controls/GuiSideModule.h"
#include "document/CUG.h"

class ui_text_to_float : public CUG {
    DECLARE_SERIAL(ui_text_to_float)
public:
    enum Pin { PN_VALUE, PN_TEXT, PN_DECIMAL_PLACES, PN_COUNT };
    static constexpr std::array<PinDescription, PN_COUNT> kPins{
        UiPin(u"Value", DR_IN, DT_FLOAT),
        UiPin(u"Text", DR_OUT, DT_STRING),
        UiPin(u"Decimal Places", DR_OUT, DT_ENUM),
    };
    static constexpr const char16_t* kDecimalPlacesList = u"<auto>=-1,0,1,2,3,4,5,6,7,8,9,10";
    static constexpr short kAutomaticPlaces = -1;

    ui_text_to_float();
    explicit ui_text_to_float(Module_Info* type);
    ~ui_text_to_float() override { RemovePinsBeforeMembers(); }
    static CUG* CreateInstance(Module_Info* type);

    void BindPlugVariable(int pin_id, Plug_decorator_sdk2* decorator) override;
    void OnFeatureUpdate(generic_control* control) override;
    void OnFeatureEdited(generic_feature* feature) override;

private:
    void ShowValue();

    UiFloatControl value_{this};
    UiTextVariable text_{this};
    UiEnumVariable places_{this, kAutomaticPlaces};
    bool transferring_ = false;
};

inline constexpr ModuleRegistration kTextToFloatRecord = UiModuleRecord(
    "Text To Float", NAME_TEXT_TO_FLOAT, GROUP_MISC, &ui_text_to_float::CreateInstance, ui_text_to_float::kPins);
