#pragma once
// "PatchMemListIn_B": keeps a list choice in patch memory. "Value" (and
// "Name", the parameter's short name) are stored per program; "List Out"
// follows "Value" and a choice made on "List Out" is stored. GUI thread
// only.
#include <array>

#include "controls/GuiSideModule.h"
#include "document/CUG.h"

class ui_param_enum_in_B : public CUG {
    DECLARE_SERIAL(ui_param_enum_in_B)
public:
    enum Pin { PN_NAME, PN_VALUE, PN_LIST_OUT, PN_COUNT };
    static constexpr std::array<PinDescription, PN_COUNT> kPins{
        PinDescription{.name = u"Name",
                       .direction = DR_OUT,
                       .datatype = DT_STRING,
                       .flags = IO_UI_COMMUNICATION | IO_PATCH_STORE,
                       .parameter_field = FT_SHORT_NAME},
        UiPin(u"Value", DR_OUT, DT_ENUM, IO_PATCH_STORE),
        UiPin(u"List Out", DR_IN, DT_ENUM),
    };

    ui_param_enum_in_B() = default;
    explicit ui_param_enum_in_B(Module_Info* type) : CUG(type) {}
    ~ui_param_enum_in_B() override { RemovePinsBeforeMembers(); }
    static CUG* CreateInstance(Module_Info* type);

    // A module read from a file takes the list of "List Out" and pushes its
    // stored value there.
    void Attach(bool loaded) override;
    void BindPlugVariable(int pin_id, Plug_decorator_sdk2* decorator) override;
    // Event 27 (a list and its value changed): "Value" takes the notifying
    // pin's list and value.
    void OnPlugNotify(IPlug* pin, IPlug* origin, int event) override;
    void OnFeatureUpdate(generic_control* control) override;
    void OnFeatureEdited(generic_feature* feature) override;

private:
    void PushValue();

    UiTextVariable name_text_{this};
    UiEnumVariable value_{this};
    UiEnumControl list_out_{this};
    bool transferring_ = false;
};

inline constexpr ModuleRegistration kPatchMemListInBRecord =
    UiModuleRecord("PatchMemListIn_B", NAME_PATCH_MEM_LIST_IN_B, GROUP_HIDDEN, &ui_param_enum_in_B::CreateInstance,
                   ui_param_enum_in_B::kPins);
