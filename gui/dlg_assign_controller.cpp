/*
 * Edits a parameter's controller assignment through two bound pins, one for the packed id and one
 * for the SysEx text. ReadFromPins unpacks the pins into members and controls; OnTypeChange shows
 * the controls that suit the chosen type; Apply packs the members back into the pins. Edits are
 * written while the dialog is open, so Cancel has to restore the values saved at opening. Two
 * flags break the loops: showing_ marks the dialog's own control updates, and binding_ holds back
 * reading until both pins are bound.
 */
#include "gui/dlg_assign_controller.h"

#include "engine/ControllerNames.h"
#include "engine/PinTypes.h"
#include "gui/DialogTemplates.h"
#include "parameters/AutomationId.h"
#include "parameters/IGuiHostParameter.h"

namespace {

constexpr int kNone = -1;
constexpr int kMaxNumber = 16383;
constexpr int kMaxKey = 127;

}  // namespace

// The row order is also the order in which the list box is filled, and type_position_ indexes
// both. Row 0 must stay the "none" row, because OnTypeChange tests for position 0.
const dlg_assign_controller::ControllerType dlg_assign_controller::kTypes[14] = {
    {u"<none>", kNone},
    {u"CC", AT_CONTROL_CHANGE},
    {u"RPN", AT_RPN},
    {u"NRPN", AT_NRPN},
    {u"SYSEX", AT_SYSEX},
    {u"Poly Trigger", AT_VOICE_TRIGGER},
    {u"Poly Gate", AT_VOICE_GATE},
    {u"Poly Pitch", AT_VOICE_PITCH},
    {u"Poly Velocity Key On", AT_VOICE_VELOCITY_ON},
    {u"Poly Velocity Key Off", AT_VOICE_VELOCITY_OFF},
    {u"Poly Aftertouch", AT_VOICE_AFTERTOUCH},
    {u"Voice ID", AT_VIRTUAL_VOICE_ID},
    {u"Bender", AT_PITCH_BEND},
    {u"Channel Pressure", AT_CHANNEL_PRESSURE},
};

namespace {

bool IsVoiceType(int32_t code)
{
    // A range test, so it depends on the numeric order of the codes: a new code between these two
    // would count as a voice type.
    return code >= AT_VOICE_PITCH && code <= AT_VOICE_TRIGGER;
}

bool HasNoNumber(int32_t code)
{
    return code == AT_PITCH_BEND || code == AT_CHANNEL_PRESSURE || code == AT_VIRTUAL_VOICE_ID;
}

}  // namespace

dlg_assign_controller::dlg_assign_controller(IGuiHost* host, IGuiHostParameter* parameter, CWnd* parent)
    : CDialog(kAssignControllerDialog, parent),
      automator_(std::make_unique<GuiPatchAutomator>(host)),
      parameter_(parameter)
{
    RegisterDialogTemplates();
    id_pin_.Register(this, 0,
                     new GuiPinUpdateDelegate_A<dlg_assign_controller>(this, &dlg_assign_controller::ReadFromPins));
    sysex_pin_.Register(this, 1,
                        new GuiPinUpdateDelegate_A<dlg_assign_controller>(this, &dlg_assign_controller::ReadFromPins));
}

dlg_assign_controller::~dlg_assign_controller()
{
    // The automator goes first, while the pins it was bound to still exist.
    automator_.reset();
    id_pin_.Disconnect();
    sysex_pin_.Disconnect();
}

void dlg_assign_controller::DoDataExchange(CDataExchange* dx)
{
    // The controls are attached before the text exchange; number_ and sysex_text_ then travel in
    // the direction given to UpdateData.
    DDX_Control(dx, kIdControllerNumber, number_edit_);
    DDX_Control(dx, kIdNumberSpin, spin_);
    DDX_Control(dx, kIdControllerTypes, type_list_);
    DDX_Control(dx, kIdSysexText, sysex_edit_);
    DDX_Control(dx, kIdControllerNames, controller_list_);
    DDX_Text(dx, kIdControllerNumber, number_);
    DDX_Text(dx, kIdSysexText, sysex_text_);
}

void dlg_assign_controller::ShowMembers()
{
    // Filling the number field raises EN_CHANGE, which OnCommand would take for a user's edit. The
    // earlier flag is restored rather than cleared, so a call made while it is already set does
    // not end it too soon.
    const bool was = showing_;
    showing_ = true;
    UpdateData(false);
    showing_ = was;
}

bool dlg_assign_controller::OnInitDialog()
{
    // The base call fills the controls from the members through UpdateData, so it needs the same
    // guard as ShowMembers.
    showing_ = true;
    CDialog::OnInitDialog();
    showing_ = false;
    for (const ControllerType& type : kTypes) type_list_.AddString(type.text);
    for (const CString& name : ControllerNames()) controller_list_.AddString(name.view());
    int32_t handle = 0;
    if (parameter_) parameter_->GetHandle(handle);
    // The pins take the parameter's values; they are shown once both are
    // bound and kept for Cancel.
    binding_ = true;
    automator_->BindParameterField(handle, FT_AUTOMATION, &id_pin_, false);
    automator_->BindParameterField(handle, FT_AUTOMATION_SYSEX, &sysex_pin_, false);
    binding_ = false;
    id_at_open_ = id_pin_.GetValue();
    sysex_at_open_ = sysex_pin_.GetValue();
    ReadFromPins();
    return true;
}

void dlg_assign_controller::ReadFromPins()
{
    if (!m_hWnd || binding_) return;
    const int32_t id = id_pin_.GetValue();
    // The id holds the type in its top byte and the number in the low bits. The signed cast makes
    // a top byte of 0xFF read as -1, so a stored -1 matches the "none" row instead of looking like
    // type 255.
    const int32_t type = static_cast<int8_t>(static_cast<uint32_t>(id) >> 24);
    for (int position = 0; position < static_cast<int>(std::size(kTypes)); ++position) {
        if (kTypes[position].code == type) {
            type_position_ = position;
            break;
        }
    }
    if (type == kNone || type == AT_SYSEX || HasNoNumber(type))
        number_ = 0;
    else if (type == AT_CONTROL_CHANGE)
        number_ = static_cast<uint32_t>(id) & 0xFF;
    else if (type == AT_RPN || type == AT_NRPN)
        number_ = static_cast<uint32_t>(id) & 0xFFFF;
    else if (IsVoiceType(type))
        number_ = static_cast<uint32_t>(id) & 0x7F;
    type_list_.SetCurSel(type_position_);
    // The list position serves as the controller number, so the names must stay in numeric order
    // without gaps.
    controller_list_.SetCurSel(static_cast<int>(number_));
    // The SysEx bytes in pairs, each pair followed by a space.
    const CString sysex = sysex_pin_.GetValue();
    std::u16string shown;
    // "F07F" is shown as "F0 7F "; Apply takes the spaces out again.
    for (std::size_t i = 0; i < sysex.view().size(); ++i) {
        shown += sysex.view()[i];
        if (i % 2 == 1) shown += u' ';
    }
    sysex_text_ = CString(shown);
    ShowMembers();
    // Showing what is stored writes nothing back: an id the list shows
    // in another form (-1 as "<none>") stays as it is until the user
    // chooses.
    OnTypeChange(false);
}

void dlg_assign_controller::OnTypeChange(bool apply)
{
    // Fetches what is typed in the fields first, since ShowMembers below writes the members back
    // over them.
    UpdateData(true);
    // Without a selection the previous type stays in force.
    if (const int selected = type_list_.GetCurSel(); selected >= 0 && selected < static_cast<int>(std::size(kTypes)))
        type_position_ = selected;
    const int32_t code = kTypes[type_position_].code;
    bool show_names = false;
    bool show_number = false;
    bool show_sysex = false;
    if (type_position_ == 0) {
        spin_.SetRange32(0, kMaxNumber);
    } else if (code == AT_CONTROL_CHANGE) {
        show_names = true;
    } else if (code == AT_RPN || code == AT_NRPN) {
        show_number = true;
        spin_.SetRange32(0, kMaxNumber);
    } else if (code == AT_SYSEX) {
        number_ = 0;
        // Types without a number of their own reset it to 0, so that one left from an earlier type
        // is not stored with them.
        show_sysex = true;
    } else if (HasNoNumber(code)) {
        number_ = 0;
    } else if (IsVoiceType(code)) {
        show_number = true;
        // Key numbers end at 127, unlike the 14-bit range of RPN and NRPN.
        spin_.SetRange32(0, kMaxKey);
    }
    using vn::wnd::SW_HIDE;
    using vn::wnd::SW_SHOW;
    controller_list_.ShowWindow(show_names ? SW_SHOW : SW_HIDE);
    number_edit_.ShowWindow(show_number ? SW_SHOW : SW_HIDE);
    spin_.ShowWindow(show_number ? SW_SHOW : SW_HIDE);
    sysex_edit_.ShowWindow(show_sysex ? SW_SHOW : SW_HIDE);
    ShowMembers();
    if (apply) Apply();
}

void dlg_assign_controller::Apply()
{
    const int32_t code = kTypes[type_position_].code;
    uint32_t mask = 0xFF;
    if (code == AT_CONTROL_CHANGE) {
        // The names list is read here, not when its selection changes; OK calls Apply, so the
        // choice is taken at the latest then.
        if (const int selected = controller_list_.GetCurSel(); selected >= 0) number_ = static_cast<uint32_t>(selected);
    } else if (code == AT_RPN || code == AT_NRPN) {
        mask = 0xFFFF;
    } else if (code == kNone || HasNoNumber(code)) {
        mask = 0;
    }
    // RPN number 300 is stored as the type in the top byte and 0x012C below it. The mask keeps an
    // oversized number from spilling into the type byte. For "none" the result is 0xFF000000, not
    // -1, though both are shown as "none".
    id_pin_.SetValue(static_cast<int32_t>((static_cast<uint32_t>(code) << 24) | (number_ & mask)));
    std::u16string sysex;
    // Turns "f0 7f " into "F07F". Characters other than spaces and the letters a to f pass through
    // unchanged.
    for (char16_t c : sysex_text_.view()) {
        if (c == u' ') continue;
        sysex += (c >= u'a' && c <= u'f') ? static_cast<char16_t>(c - u'a' + u'A') : c;
    }
    sysex_text_ = CString(sysex);
    sysex_pin_.SetValue(sysex_text_);
}

bool dlg_assign_controller::OnCommand(vn::wnd::WPARAM w_param, vn::wnd::LPARAM l_param)
{
    const int id = vn::wnd::LOWORD(w_param);
    const unsigned code = vn::wnd::HIWORD(w_param);
    if (id == kIdControllerTypes && code == vn::wnd::LBN_SELCHANGE) {
        OnTypeChange(true);
        return true;
    }
    if (id == kIdControllerNumber && code == vn::wnd::EN_CHANGE) {
        // Only the user's edits: not during creation, nor while the dialog fills the controls.
        if (spin_.m_hWnd && !showing_) {
            UpdateData(true);
            Apply();
        }
        return true;
    }
    return CDialog::OnCommand(w_param, l_param);
}

void dlg_assign_controller::OnOK()
{
    // Takes the fields' current text once more, so that a SysEx edit, which OnCommand does not
    // react to, reaches the pin.
    UpdateData(true);
    Apply();
    CDialog::OnOK();
}

void dlg_assign_controller::OnCancel()
{
    // Both saved values go back in their stored form, so an id of -1 returns as -1 and not as the
    // form Apply would write.
    id_pin_.SetValue(id_at_open_);
    sysex_pin_.SetValue(sysex_at_open_);
    CDialog::OnCancel();
}
