#pragma once
// The panel part of "VN Patch Automator": it draws nothing and pairs the
// host parameters of a container's patch memory (program, program name,
// the list of names, MIDI input channel, patch commands) with pins that
// panel widgets connect to. A value arriving from the host is handed on
// without being sent back; previous/next step on the button's release, and
// copy and file commands reach the host as pulses (the command, then 0).
// GUI thread only.

#include "gui/CPaintObject.h"
#include "parameters/GuiPinTypes.h"
#include "platform/mfc/CObject.h"

class Module_Info;
struct GuiModuleDescription;
struct PinDescription;

class CPatchSelDecorator : public CPaintObject, public HasGuiPins, public CObject {
public:
    enum Pin : int {
        PN_PROGRAM_IN = 0,
        PN_PROGRAM_NAME_IN = 1,
        PN_PROGRAM_OUT = 2,
        PN_PROGRAM_NAME_OUT = 3,
        PN_INCREMENT = 4,
        PN_DECREMENT = 5,
        PN_PROGRAM_NAMES_LIST_IN = 6,
        PN_PROGRAM_NAMES_LIST_OUT = 7,
        PN_CHANNEL = 8,
        PN_CHANNEL_ITEM_LIST = 9,
        PN_MIDI_CHANNEL_IN = 10,
        PN_COPY_BUTTON = 11,
        PN_FILE_DROPDOWN = 12,
        PN_PATCH_COMMAND_LIST = 13,
        PN_PATCH_COMMAND = 14,
        PN_PATCH_COMMAND_LIST_OUT = 15,
        kPinCount = 16,
    };
    static constexpr int kLastProgram = 127;
    // PatchCommands: copy patch.
    static constexpr int kCopyCommand = 1;
    static constexpr const char16_t* kChannelItems = u"All=-1,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16";

    CPatchSelDecorator();
    ~CPatchSelDecorator() override;

    static GuiModuleDescription* GetModuleInfo(GuiModuleDescription* out);
    static bool GetPinInfo(int index, PinDescription* out);
    static CObject* CreateInstance(Module_Info*);

    CSize Measure(int available_width, int available_height) override;
    void SetRect(const CRect& rect) override;
    void Paint(CDC&) override {}

private:
    void OnProgramIn();
    void OnProgramOut();
    void OnProgramNameIn();
    void OnProgramNameOut();
    void OnProgramNamesListIn();
    void OnMidiChannelIn();
    void OnChannel();
    void OnPatchCommandIn();
    void OnIncrement();
    void OnDecrement();
    void OnCopyButton();
    void OnFileDropdown();
    // The host parameter PatchCommands gets the command, then 0.
    void SendPatchCommand(int command);

    // Declaration order as the pins' owner lays them out.
    GuiPinOut<int> file_dropdown_;
    GuiPinIn<bool> copy_button_;
    GuiPinIn<int> midi_channel_in_;
    GuiPinIn<int> program_in_;
    GuiPinIn<CString> program_name_in_;
    GuiPinIn<CString> program_names_list_in_;
    GuiPinOut<int> program_out_;
    GuiPinOut<CString> program_name_out_;
    GuiPinOut<CString> program_names_list_out_;
    GuiPinIn<CString> patch_command_list_;
    GuiPinOut<CString> patch_command_list_out_;
    GuiPinIn<int> patch_command_;
    GuiPinOut<int> channel_;
    GuiPinOut<CString> channel_item_list_;
    GuiPinIn<bool> increment_;
    GuiPinIn<bool> decrement_;
    bool increment_state_ = false;
    bool decrement_state_ = false;
};
