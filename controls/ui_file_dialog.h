#pragma once
// "VN FileDialog": when "Trigger" is released the desktop's file dialog asks
// for a file (an Open dialog, or a Save dialog while "Save Mode" is on) of
// "File Extension"'s type, starting from "File Name"; the choice goes to
// "File Name". A cancelled dialog changes nothing. GUI thread only.
#include "controls/GuiObjectNonVisibleBase.h"
#include "parameters/GuiPinTypes.h"
#include "platform/mfc/CObject.h"
#include "registry/RegistrationRecords.h"

class ui_file_dialog : public GuiObjectNonVisibleBase, public CObject {
public:
    enum Pin { PN_FILE_NAME, PN_FILE_EXTENSION, PN_TRIGGER, PN_SAVE_MODE, PN_COUNT };

    ui_file_dialog();

    // The module type's registration (menu path "Sub-Controls/File Dialog").
    static GuiModuleDescription* GetModuleInfo(GuiModuleDescription* out);
    static bool GetPinInfo(int index, PinDescription* out);
    // The panel object of the type; null when allocation fails.
    static CObject* CreateInstance(Module_Info* type);

    GuiPinIn<CString>& FileName() { return file_name_; }
    GuiPinIn<CString>& FileExtension() { return file_extension_; }
    GuiPinOut<bool>& Trigger() { return trigger_; }
    GuiPinIn<bool>& SaveMode() { return save_mode_; }

private:
    void OnTrigger();

    GuiPinIn<CString> file_name_;
    GuiPinIn<CString> file_extension_;
    GuiPinOut<bool> trigger_;
    GuiPinIn<bool> save_mode_;
    bool previous_trigger_ = false;
};
