#pragma once
// "Sdk2 IntText to Enum": a plain number ("Choice") and a list text ("Item
// List") make an enumeration ("Value (List)"); a "Value (List)" set from
// outside goes back as the number. GUI thread only.
#include <array>

#include "controls/GuiSideModule.h"
#include "document/CUG.h"

class ui_conv_int_text_enum : public CUG {
    DECLARE_SERIAL(ui_conv_int_text_enum)
public:
    enum Pin { PN_CHOICE, PN_ITEM_LIST, PN_VALUE_LIST, PN_COUNT };
    static constexpr std::array<PinDescription, PN_COUNT> kPins{
        UiPin(u"Choice", DR_IN, DT_INT),
        UiPin(u"Item List", DR_IN, DT_STRING),
        UiPin(u"Value (List)", DR_OUT, DT_ENUM),
    };

    ui_conv_int_text_enum() = default;
    explicit ui_conv_int_text_enum(Module_Info* type) : CUG(type) {}
    ~ui_conv_int_text_enum() override { RemovePinsBeforeMembers(); }
    static CUG* CreateInstance(Module_Info* type);

    // A module read from a file shows its loaded state on its output.
    void Attach(bool loaded) override;
    void BindPlugVariable(int pin_id, Plug_decorator_sdk2* decorator) override;
    void OnFeatureUpdate(generic_control* control) override;
    void OnFeatureEdited(generic_feature* feature) override;

private:
    UiIntControl choice_{this};
    UiTextControl item_list_{this};
    UiEnumVariable value_{this};
};

inline constexpr ModuleRegistration kSdk2IntTextToEnumRecord =
    UiModuleRecord("Sdk2 IntText to Enum", NAME_SDK2_INTTEXT_TO_ENUM, GROUP_SUB_CONTROLS,
                   &ui_conv_int_text_enum::CreateInstance, ui_conv_int_text_enum::kPins);
