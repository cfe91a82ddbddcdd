#pragma once
// "Sdk2 Enum To IntText": an enumeration ("Value (List)") as a plain number
// ("Choice") and the text of its list ("Item List"); a "Choice" set from
// outside goes back as the enumeration value. GUI thread only.
#include <array>

#include "controls/GuiSideModule.h"
#include "document/CUG.h"

class ui_conv_enum_int_text : public CUG {
    DECLARE_SERIAL(ui_conv_enum_int_text)
public:
    enum Pin { PN_VALUE_LIST, PN_CHOICE, PN_ITEM_LIST, PN_COUNT };
    static constexpr std::array<PinDescription, PN_COUNT> kPins{
        UiPin(u"Value (List)", DR_IN, DT_ENUM),
        UiPin(u"Choice", DR_OUT, DT_INT),
        UiPin(u"Item List", DR_OUT, DT_STRING),
    };

    ui_conv_enum_int_text() = default;
    explicit ui_conv_enum_int_text(Module_Info* type) : CUG(type) {}
    ~ui_conv_enum_int_text() override { RemovePinsBeforeMembers(); }
    static CUG* CreateInstance(Module_Info* type);

    // A module read from a file shows its loaded state on both outputs.
    void Attach(bool loaded) override;
    void BindPlugVariable(int pin_id, Plug_decorator_sdk2* decorator) override;
    void OnFeatureUpdate(generic_control* control) override;
    void OnFeatureUpdate2(generic_control* control) override;
    void OnFeatureEdited(generic_feature* feature) override;

private:
    UiEnumControl value_{this};
    UiIntVariable choice_{this};
    UiTextVariable item_list_{this};
};

inline constexpr ModuleRegistration kSdk2EnumToIntTextRecord =
    UiModuleRecord("Sdk2 Enum To IntText", NAME_SDK2_ENUM_TO_INTTEXT, GROUP_SUB_CONTROLS,
                   &ui_conv_enum_int_text::CreateInstance, ui_conv_enum_int_text::kPins);
