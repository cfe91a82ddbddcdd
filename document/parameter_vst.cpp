/*
 * Turns the field reads and writes of GUI clients into calls on the hosted plug-in, and carries
 * MIDI controller values to it. The plug-in holds the parameter's value; kept here are the
 * controller assignment, the controller's 14 bits and a changed flag, all atomics. A client's
 * write is acted on and then echoed to the clients by SetFieldRaw. A controller's change on the
 * audio thread just sets the flag, which TakeChanged collects, and Refresh sends value and text.
 */
#include "document/parameter_vst.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "document/Ctl_VST_Plugin.h"
#include "document/NumberConversion.h"
#include "document/VstRawField.h"
#include "parameters/DialogService.h"
#include "parameters/ParameterField.h"
#include "registry/LoadedVstPlugin.h"

namespace {

// "Clear" has no number of its own and takes the next one, 2, so the two constants below must
// change with this text.
constexpr char16_t kMenuItems[] = u"Edit...=1,Clear";
constexpr int32_t kMenuAssign = 1;
constexpr int32_t kMenuClear = 2;

}  // namespace

int32_t parameter_vst::IsAutomatable(bool& automatable)
{
    automatable = CanBeAutomated();
    return 0;
}

int32_t parameter_vst::IsPolyphonic(bool& polyphonic)
{
    polyphonic = false;
    return 0;
}

int32_t parameter_vst::IsReserved(bool& answer)
{
    answer = false;
    return 0;
}

int32_t parameter_vst::IsPrivate(bool& isPrivate)
{
    isPrivate = false;
    return 0;
}

int32_t parameter_vst::GetHandle(int32_t& handle)
{
    handle = index_;
    return 0;
}

int32_t parameter_vst::GetFieldType(int32_t field, int32_t& datatype)
{
    // The value field is the plug-in's display text; the number itself travels as a float in
    // FT_NORMALIZED.
    datatype = field == FT_VALUE ? DT_TEXT : ParameterFieldDatatype(field);
    return 0;
}

int32_t parameter_vst::SetFieldRaw(int32_t field, int32_t /*voice*/, const void* data, int32_t size)
{
    switch (field) {
    case FT_MENU_SELECTION:
        // A block under four bytes gives no choice, and a choice other than 1 or 2 does nothing.
        if (const auto choice = vst_raw::ReadInt(data, size)) {
            if (*choice == kMenuAssign)
                GetDialogService().AssignController(owner_, this);
            else if (*choice == kMenuClear)
                SetController(kNoController);
        }
        break;
    case FT_AUTOMATION:
        if (const auto assignment = vst_raw::ReadInt(data, size)) SetController(*assignment);
        break;
    case FT_NORMALIZED:
        // The plug-in makes the display text, so it is asked for after the new value is set. The
        // clients get the text here and the number from the common call at the end.
        if (const auto value = vst_raw::ReadFloat(data, size)) {
            SetValue(*value);
            const CString text = GetDisplayText();
            owner_->NotifyClients(index_, FT_VALUE, text.GetString(), vst_raw::TextSize(text));
        }
        break;
    default:
        break;
    }
    owner_->NotifyClients(index_, field, data, size);
    return 0;
}

int32_t parameter_vst::GetFieldSize(int32_t field, int32_t voice, int32_t& size)
{
    // Builds the whole block to learn its size, so the two methods cannot disagree. For a field
    // without a block, free gets null and does nothing.
    void* data = nullptr;
    GetFieldRaw(field, voice, data, size);
    std::free(data);
    return 0;
}

int32_t parameter_vst::GetFieldRaw(int32_t field, int32_t /*voice*/, void*& data, int32_t& size)
{
    data = nullptr;
    size = 0;
    switch (field) {
    case FT_VALUE:
        vst_raw::Text(GetDisplayText(), data, size);
        break;
    case FT_SHORT_NAME:
    case FT_PATH:
        vst_raw::Text(GetName(), data, size);
        break;
    case FT_MENU_ITEMS:
        // The text with its terminator; the size counts the characters only.
        vst_raw::Text(CString(kMenuItems), data, size);
        break;
    case FT_MENU_SELECTION:
        vst_raw::Value(int32_t{0}, data, size);
        break;
    case FT_RANGE_MINIMUM:
        vst_raw::Value(0.0f, data, size);
        break;
    case FT_RANGE_MAXIMUM:
        vst_raw::Value(1.0f, data, size);
        break;
    case FT_ENUM_LIST:
    case FT_FILE_EXTENSION:
    case FT_AUTOMATION_SYSEX:
        vst_raw::Text(CString(), data, size);
        break;
    case FT_AUTOMATION:
        vst_raw::Value(GetController(), data, size);
        break;
    case FT_DEFAULT:
        vst_raw::Value(0.5f, data, size);
        break;
    case FT_NORMALIZED:
        vst_raw::Value(GetValue(), data, size);
        break;
    case FT_IGNORE_PROGRAM_CHANGE:
    case FT_PRIVATE:
    case FT_GRAB:
    case FT_HOST_OWNED:
        vst_raw::Value(false, data, size);
        break;
    default:
        // No block is made here: data stays null even when the size is not 0, so a caller must
        // test data itself.
        size = ParameterFieldSize(field);
        break;
    }
    return 0;
}

bool parameter_vst::CanBeAutomated()
{
    return owner_->Plugin().CanBeAutomated(index_);
}

void parameter_vst::SetController(int32_t assignment)
{
    // Stored before the notice, because the controller table is built from what GetController
    // returns.
    controller_.store(assignment, std::memory_order_relaxed);
    owner_->OnControllerAssignmentChanged();
}

CString parameter_vst::GetDisplayText()
{
    return owner_->Plugin().GetParameterDisplay(index_);
}

float parameter_vst::GetValue()
{
    return owner_->Plugin().GetParameter(index_);
}

void parameter_vst::SetValue(float value)
{
    owner_->Plugin().SetParameter(index_, value);
}

void parameter_vst::SetFromText(const CString& text)
{
    // The number goes to the plug-in as its raw value, not in the unit of the display text, and no
    // client is told here.
    SetValue(static_cast<float>(StringToDouble(text)));
}

CString parameter_vst::GetName()
{
    return owner_->Plugin().GetParameterName(index_);
}

void parameter_vst::SetControllerBits(bool coarse, int value) noexcept
{
    // Load and store are separate steps, which relies on the audio thread being the one writer.
    // From 0, coarse 64 gives 8192, fine 5 then gives 8197, and coarse 127 after that gives 16261.
    const int old = controller_value_.load(std::memory_order_relaxed);
    const int bits = coarse ? (old & 0x7F) | ((value & 0x7F) << 7) : (old & ~0x7F) | (value & 0x7F);
    controller_value_.store(static_cast<int16_t>(bits), std::memory_order_relaxed);
}

void parameter_vst::ApplyControllerValue() noexcept
{
    // The largest 14-bit value lies above 127 x 128: it too gives 1.0.
    const float value = std::min(static_cast<float>(GetControllerValue()) / kControllerFullScale, 1.0f);
    owner_->Plugin().SetParameter(index_, value);
    // Set after the plug-in has the value; the release pairs with the exchange in TakeChanged, so
    // the GUI side does not see the flag too early.
    changed_.store(1, std::memory_order_release);
}

void parameter_vst::Refresh()
{
    const float value = GetValue();
    owner_->NotifyClients(index_, FT_NORMALIZED, &value, sizeof value);
    const CString text = GetDisplayText();
    owner_->NotifyClients(index_, FT_VALUE, text.GetString(), vst_raw::TextSize(text));
}
