#pragma once
// The "Assign Controller" dialog: which MIDI controller (or voice value)
// drives one patch parameter, and the SysEx text of that assignment. Its
// two pins are bound to the parameter's Automation and "Automation Sysex"
// fields through an automator of its own, so every edit is written at
// once; Cancel writes back what the parameter had when the dialog opened.
// GUI thread only.

#include <cstdint>
#include <memory>

#include "parameters/GuiPatchAutomator.h"
#include "parameters/GuiPinTypes.h"
#include "platform/wnd/CControls.h"
#include "platform/wnd/CDialog.h"

class IGuiHost;
class IGuiHostParameter;

class dlg_assign_controller : public CDialog, public HasGuiPins {
public:
    // One entry of the controller-type list.
    struct ControllerType {
        const char16_t* text;
        int32_t code;  // the AutomationId type, -1 for none
    };
    static const ControllerType kTypes[14];

    dlg_assign_controller(IGuiHost* host, IGuiHostParameter* parameter, CWnd* parent);
    // Ends the bindings before the pins go.
    ~dlg_assign_controller() override;

    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void DoDataExchange(CDataExchange* dx) override;
    bool OnCommand(vn::wnd::WPARAM w_param, vn::wnd::LPARAM l_param) override;

private:
    // Shows the assignment the pins carry.
    void ReadFromPins();
    // The chosen type's controls, then Apply when asked.
    void OnTypeChange(bool apply);
    // Writes the assignment and the SysEx text to the pins.
    void Apply();
    // UpdateData(false) without taking the number edit's change for the user's.
    void ShowMembers();

    CEdit number_edit_;
    CSpinButtonCtrl spin_;
    CListBox type_list_;
    std::uint32_t number_ = 0;
    int32_t type_position_ = 0;
    GuiPinIn<int> id_pin_;
    GuiPinIn<CString> sysex_pin_;
    std::unique_ptr<GuiPatchAutomator> automator_;
    IGuiHostParameter* parameter_;  // not owned
    int32_t id_at_open_ = 0;
    CString sysex_at_open_;
    CString sysex_text_;
    CEdit sysex_edit_;
    CListBox controller_list_;
    bool showing_ = false;  // the dialog itself is filling the controls
    bool binding_ = false;  // the pins are being bound at opening
};
