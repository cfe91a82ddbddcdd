#pragma once
// "System Command2": when "Trigger" is released (set from outside to false)
// the desktop carries out "Command"'s verb on "Filename", completed by the
// application's rule for file names (a bare name lies in the plug-in's data
// folder). The request goes through the modal services; a verb this
// platform refuses is reported once, every other failure stays silent.
// GUI thread only.
#include <array>

#include "controls/GuiSideModule.h"
#include "document/CUG.h"

class ui_system_command : public CUG {
    DECLARE_SERIAL(ui_system_command)
public:
    enum Pin { PN_TRIGGER, PN_COMMAND, PN_FILENAME, PN_COUNT };
    // The verbs, 0 to 6; the empty one asks for the file's default action.
    static constexpr const char16_t* kVerbList = u",edit,explore,find,open,print,properties";
    static constexpr std::array<PinDescription, PN_COUNT> kPins{
        UiPin(u"Trigger", DR_OUT, DT_BOOL),
        UiPin(u"Command", DR_OUT, DT_ENUM, 0, kVerbList),
        UiPin(u"Filename", DR_OUT, DT_STRING),
    };

    ui_system_command();
    explicit ui_system_command(Module_Info* type);
    ~ui_system_command() override { RemovePinsBeforeMembers(); }
    static CUG* CreateInstance(Module_Info* type);

    void BindPlugVariable(int pin_id, Plug_decorator_sdk2* decorator) override;
    void OnFeatureEdited(generic_feature* feature) override;

private:
    void RunCommand();

    UiBoolVariable trigger_{this};
    UiEnumVariable command_{this};
    UiTextVariable file_name_{this};
    bool refusal_reported_ = false;
};

inline constexpr ModuleRegistration kSystemCommand2Record =
    UiModuleRecord("System Command2", NAME_SYSTEM_COMMAND2, GROUP_SUB_CONTROLS, &ui_system_command::CreateInstance,
                   ui_system_command::kPins);
