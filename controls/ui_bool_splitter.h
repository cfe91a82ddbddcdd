#pragma once
// "Bool Splitter": one bool ("In") fanned out to a row of bool inputs. A
// change of any of them sets "In" (only "In"); "In" set from outside is
// written to every one but the trailing spare. GUI thread only.
#include <array>

#include "controls/GuiSideModule.h"
#include "document/CUG.h"

class ui_bool_splitter : public CUG {
    DECLARE_SERIAL(ui_bool_splitter)
public:
    enum Pin { PN_IN, PN_SPARE, PN_COUNT };
    static constexpr std::array<PinDescription, PN_COUNT> kPins{
        UiPin(u"In", DR_OUT, DT_BOOL),
        UiPin(u"Spare", DR_IN, DT_BOOL, IO_AUTO_RENAME | IO_AUTO_DUPLICATE),
    };

    ui_bool_splitter() = default;
    explicit ui_bool_splitter(Module_Info* type) : CUG(type) {}
    ~ui_bool_splitter() override { RemovePinsBeforeMembers(); }
    static CUG* CreateInstance(Module_Info* type);

    // A newly inserted module takes "In" from its first extra pin.
    void Attach(bool loaded) override;
    void BindPlugVariable(int pin_id, Plug_decorator_sdk2* decorator) override;
    void OnFeatureUpdate(generic_control* control) override;
    void OnFeatureEdited(generic_feature* feature) override;

private:
    UiBoolVariable in_{this};
};

inline constexpr ModuleRegistration kBoolSplitterRecord =
    UiModuleRecord("Bool Splitter", NAME_BOOL_SPLITTER, GROUP_SUB_CONTROLS, &ui_bool_splitter::CreateInstance,
                   ui_bool_splitter::kPins);
