/*
 * Relays values between host parameters and the pins that panel widgets connect to. A value from
 * the host enters through an input pin, whose handler copies it to the matching output pin without
 * running that pin's hook. A value from a widget goes the other way, through WriteThrough, which
 * names the input pin as the source. These two measures together stop a change from circling
 * between the pair. The step buttons enter at the program output pin and so share its path to the
 * host, while copy and file commands meet in SendPatchCommand.
 */
#include "gui/CPatchSelDecorator.h"

#include <iterator>

#include "engine/PinDescription.h"
#include "registry/ModuleTypeFlags.h"
#include "registry/RegistrationRecords.h"

namespace {

constexpr uint32_t kPrivate = IO_PRIVATE;
constexpr uint32_t kHostPrivate = IO_PRIVATE | IO_HOST_CONNECT;

// Indexed directly by the Pin enum, so the entries must stay in the enum's order. Names can't
// stand in for the index, because "Program" and "PatchCommands" occur more than once.
constexpr PinDescription kPins[] = {
    {.name = u"Program", .datatype = DT_INT, .flags = kHostPrivate},
    {.name = u"ProgramName", .datatype = DT_STRING, .flags = kHostPrivate},
    {.name = u"Program", .direction = DR_OUT, .datatype = DT_INT, .flags = kPrivate},
    {.name = u"Program Name", .direction = DR_OUT, .datatype = DT_STRING, .flags = kPrivate},
    {.name = u"I", .datatype = DT_BOOL, .flags = kPrivate},
    {.name = u"D", .datatype = DT_BOOL, .flags = kPrivate},
    {.name = u"ProgramNamesList", .datatype = DT_STRING, .flags = kHostPrivate},
    {.name = u"Program Names List", .direction = DR_OUT, .datatype = DT_STRING, .flags = kPrivate},
    {.name = u"Channel", .direction = DR_OUT, .datatype = DT_INT},
    {.name = u"Channel Item List", .direction = DR_OUT, .datatype = DT_STRING},
    {.name = u"MidiChannelIn", .datatype = DT_INT, .flags = kHostPrivate},
    {.name = u"Copy Button", .direction = DR_OUT, .datatype = DT_BOOL, .flags = kPrivate},
    {.name = u"File Dropdown", .direction = DR_OUT, .datatype = DT_INT, .flags = kPrivate},
    {.name = u"PatchCommands",
     .datatype = DT_STRING,
     .flags = kHostPrivate,
     .notes = u"{FT_ENUM_LIST}",
     .parameter_field = FT_ENUM_LIST},
    {.name = u"PatchCommands", .datatype = DT_INT, .flags = kHostPrivate},
    {.name = u"PatchCommands", .direction = DR_OUT, .datatype = DT_STRING, .flags = kPrivate},
};
// Catches a missing or extra entry, but not two that have changed places.
static_assert(std::size(kPins) == CPatchSelDecorator::kPinCount);

template <typename T>
void Watch(GuiPin& pin, HasGuiPins* owner, int index, T* object, void (T::*member)())
{
    // The delegate binds the handler to this object, so the member named here runs on the pin's
    // updates.
    pin.Register(owner, index, new GuiPinUpdateDelegate_A<T>(object, member));
}

// Writes the variable an input pin watches, naming the pin as the source so
// that its own action does not run.
template <typename T>
void WriteThrough(GuiPinIn<T>& pin, const T& value)
{
    pin.GetVariable()->SetValue(value, &pin);
}

}  // namespace

CPatchSelDecorator::CPatchSelDecorator() : channel_item_list_(CString(kChannelItems))
{
    SetFlag(VOF_FILL_X | VOF_OWNED, true);
    using S = CPatchSelDecorator;
    Watch(program_in_, this, PN_PROGRAM_IN, this, &S::OnProgramIn);
    Watch(program_name_in_, this, PN_PROGRAM_NAME_IN, this, &S::OnProgramNameIn);
    Watch(program_out_, this, PN_PROGRAM_OUT, this, &S::OnProgramOut);
    Watch(program_name_out_, this, PN_PROGRAM_NAME_OUT, this, &S::OnProgramNameOut);
    Watch(increment_, this, PN_INCREMENT, this, &S::OnIncrement);
    Watch(decrement_, this, PN_DECREMENT, this, &S::OnDecrement);
    Watch(program_names_list_in_, this, PN_PROGRAM_NAMES_LIST_IN, this, &S::OnProgramNamesListIn);
    // Pins registered with a null delegate have no handler in this class; this one is filled from
    // OnProgramNamesListIn.
    program_names_list_out_.Register(this, PN_PROGRAM_NAMES_LIST_OUT, nullptr);
    Watch(channel_, this, PN_CHANNEL, this, &S::OnChannel);
    // The list of channels is constant text given to the pin in the initialiser above.
    channel_item_list_.Register(this, PN_CHANNEL_ITEM_LIST, nullptr);
    Watch(midi_channel_in_, this, PN_MIDI_CHANNEL_IN, this, &S::OnMidiChannelIn);
    Watch(copy_button_, this, PN_COPY_BUTTON, this, &S::OnCopyButton);
    Watch(file_dropdown_, this, PN_FILE_DROPDOWN, this, &S::OnFileDropdown);
    patch_command_list_.Register(this, PN_PATCH_COMMAND_LIST, nullptr);
    Watch(patch_command_, this, PN_PATCH_COMMAND, this, &S::OnPatchCommandIn);
    patch_command_list_out_.Register(this, PN_PATCH_COMMAND_LIST_OUT, nullptr);
}

CPatchSelDecorator::~CPatchSelDecorator() = default;

GuiModuleDescription* CPatchSelDecorator::GetModuleInfo(GuiModuleDescription* out)
{
    out->id = "VN Patch Automator";
    out->menuPath = u"MIDI/Patch Automator";
    // On the panel without a frame: the editor shows only the panel, and the
    // widgets wired to the selector's pins need it there. It draws nothing.
    out->flags = MI_PANEL_GUI | MI_NO_GRAPHICS;
    return out;
}

bool CPatchSelDecorator::GetPinInfo(int index, PinDescription* out)
{
    // The check keeps the table access in range; out is left untouched when the index is refused.
    if (index < 0 || index >= kPinCount) return false;
    *out = kPins[index];
    return true;
}

CObject* CPatchSelDecorator::CreateInstance(Module_Info*)
{
    return new CPatchSelDecorator;
}

CSize CPatchSelDecorator::Measure(int, int)
{
    // The space on offer is ignored, since the object paints nothing; the size stored is the same
    // one that is returned.
    StoreMeasuredSize(CSize());
    return CSize();
}

void CPatchSelDecorator::SetRect(const CRect& rect)
{
    CPaintObject::SetRect(rect);
}

void CPatchSelDecorator::OnProgramIn()
{
    // Setting the output with its hook would run OnProgramOut and send the host its own value
    // back.
    program_out_.SetValueNoHook(program_in_.GetValue());
}

void CPatchSelDecorator::OnProgramOut()
{
    // Both widget changes and the step buttons arrive here on their way to the host parameter.
    WriteThrough(program_in_, program_out_.GetValue());
}

void CPatchSelDecorator::OnProgramNameIn()
{
    program_name_out_.SetValueNoHook(program_name_in_.GetValue());
}

void CPatchSelDecorator::OnProgramNameOut()
{
    WriteThrough(program_name_in_, program_name_out_.GetValue());
}

void CPatchSelDecorator::OnProgramNamesListIn()
{
    program_names_list_out_.SetValueNoHook(program_names_list_in_.GetValue());
}

void CPatchSelDecorator::OnMidiChannelIn()
{
    // Same pairing as for the program, with the MIDI channel: OnChannel is the way back.
    channel_.SetValueNoHook(midi_channel_in_.GetValue());
}

void CPatchSelDecorator::OnChannel()
{
    WriteThrough(midi_channel_in_, channel_.GetValue());
}

void CPatchSelDecorator::OnPatchCommandIn()
{
    patch_command_list_out_.SetValueNoHook(patch_command_list_.GetValue());
}

void CPatchSelDecorator::OnIncrement()
{
    const bool now = increment_.GetValue();
    const int program = program_in_.GetValue();
    // Steps on the change from true to false, so holding the button down moves one program, not
    // many. With program 5, true then false gives 6; at 127 the release does nothing. The null
    // source lets the output pin's own handler pass the number on to the host.
    if (increment_state_ && !now && program < kLastProgram) program_out_.SetValue(program + 1, nullptr);
    // Stored even when no step was made; otherwise a release at the last program would still count
    // as pending at the next update.
    increment_state_ = now;
}

void CPatchSelDecorator::OnDecrement()
{
    const bool now = decrement_.GetValue();
    const int program = program_in_.GetValue();
    // The mirror of OnIncrement: from program 5 a release gives 4, and at 0 it leaves 0.
    if (decrement_state_ && !now && program > 0) program_out_.SetValue(program - 1, nullptr);
    decrement_state_ = now;
}

void CPatchSelDecorator::OnCopyButton()
{
    // Acts when the pin reads false, the released state, and needs a view. Unlike the step buttons
    // it keeps no earlier state to compare with.
    if (copy_button_.GetValue() || !GetView()) return;
    SendPatchCommand(kCopyCommand);
}

void CPatchSelDecorator::OnFileDropdown()
{
    // The dropdown's value is itself the command number, sent without translation.
    SendPatchCommand(file_dropdown_.GetValue());
}

void CPatchSelDecorator::SendPatchCommand(int command)
{
    WriteThrough(patch_command_, command);
    // Must follow the command. Going back to 0 makes a repeated command visible as a new change:
    // copying twice writes 1, 0, 1, 0.
    WriteThrough(patch_command_, 0);
}
