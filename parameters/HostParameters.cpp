/*
 * Builds the parameters a host feeds to a container, chosen by index, and gives the typed ones
 * access by field. The concrete host classes read and write through m_manager or its services, and
 * return a fixed value or do nothing while it is null. SetField turns raw bytes into a SetValue
 * call and then reports the field to the manager; FieldBytes makes bytes from GetValue again.
 * ReadChangedValues reaches the same SetValue from a stream. The controls in the table are built
 * on the plain float, int and bool parameters instead.
 */
#include "parameters/HostParameters.h"

#include "parameters/NormalizedValue.h"

#include "engine/my_input_stream.h"
#include "engine/my_output_stream.h"
#include "parameters/CPatchManager.h"
#include "parameters/PatchParameter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

enum class Fed { Float, Int, Bool };

// The limits are float for every kind; MakeFed casts them for Int and ignores them for Bool.
struct FedControl {
    int32_t index;
    Fed kind;
    const char16_t* shortName;
    int32_t automationId;
    float minimum;
    float maximum;
    bool polyphonic;
    bool gate;
};

// Rows are found by their index field, not by position. A row whose index already has a case in
// MakeHostParameter would never be reached, since the switch comes first.
constexpr FedControl kFedControls[] = {
    {5, Fed::Float, u"Voice/Trigger", 0x18000000, 0, 10, true, false},
    {6, Fed::Float, u"Voice/Gate", 0x14000000, 0, 10, true, true},
    {7, Fed::Float, u"Voice/Pitch", 0x13000000, 0, 10, true, false},
    {8, Fed::Float, u"Voice/VelOn", 0x15000000, 0, 10, true, false},
    {9, Fed::Float, u"Voice/VelOff", 0x16000000, 0, 10, true, false},
    {10, Fed::Float, u"Voice/Aftertouch", 0x17000000, 0, 10, true, false},
    {11, Fed::Int, u"Voice/VirtualVoiceId", 0x1B000000, 0, 10, true, true},
    {12, Fed::Float, u"Voice/Active", 0x19000000, 0, 10, true, false},
    {15, Fed::Float, u"Bender", 0x06000000, -1, 1, false, false},
    {16, Fed::Float, u"Hold Pedal", 0x02000040, 0, 10, false, false},
    {17, Fed::Float, u"Channel Pressure", 0x07000000, 0, 1, false, false},
    {18, Fed::Float, u"Time/BPM", 0x08000000, 0, 10, false, false},
    {19, Fed::Float, u"Time/SongPosition", 0x0A000000, 0, 10, false, false},
    {20, Fed::Bool, u"Time/TransportPlaying", 0x09000000, 0, 0, false, false},
};

// A new kind needs its own case: without one, p would still be null at SetName. The range is set
// through the concrete type, before the pointer moves into the base one.
std::unique_ptr<PatchParameter_base> MakeFed(const FedControl& c)
{
    std::unique_ptr<PatchParameter_base> p;
    switch (c.kind) {
    case Fed::Float: {
        auto f = std::make_unique<PatchParameter_float>();
        f->GetMetaData().SetRange(c.minimum, c.maximum);
        p = std::move(f);
        break;
    }
    case Fed::Int: {
        auto i = std::make_unique<PatchParameter_int>();
        i->GetMetaData().SetRange(static_cast<int32_t>(c.minimum), static_cast<int32_t>(c.maximum));
        p = std::move(i);
        break;
    }
    case Fed::Bool:
        p = std::make_unique<PatchParameter_bool>();
        break;
    }
    p->SetName(CString(c.shortName));
    p->SetAutomationId(c.automationId);
    p->SetPolyphonic(c.polyphonic);
    p->SetPolyphonicGate(c.gate);
    return p;
}

}  // namespace

// The caller owns the result. Index 15 misses the switch, matches the Bender row and gives a float
// parameter from -1 to 1; index 13 is in neither place and gives null.
std::unique_ptr<PatchParameter_base> MakeHostParameter(int32_t index)
{
    switch (index) {
    case 0:
        return std::make_unique<PatchParameter_host_PatchCommands>();
    case 1:
        return std::make_unique<PatchParameter_host_MidiChannelIn>();
    case 2:
        return std::make_unique<PatchParameter_host_ProgramNamesList>();
    case 3:
        return std::make_unique<PatchParameter_host_Program>();
    case 4:
        return std::make_unique<PatchParameter_host_ProgramName>();
    case 14:
        return std::make_unique<PatchParameter_host_VoiceAllocationMode>();
    default:
        break;
    }
    for (const FedControl& c : kFedControls) {
        if (c.index == index) return MakeFed(c);
    }
    return nullptr;
}

template <typename T, typename M>
PatchParameter_host<T, M>::PatchParameter_host()
{
    // Set here for the typed host parameters; MakeFed sets neither flag on the ones it builds.
    m_stored = false;
    m_private = true;
}

template <typename T, typename M>
void PatchParameter_host<T, M>::WriteValue(my_output_stream& stream)
{
    // Text goes out as a wide string and a number as 32 bits, the same two forms that
    // ReadChangedValues takes in.
    if constexpr (std::is_same_v<T, CString>)
        stream.WriteWString(GetValue().view());
    else
        stream << static_cast<int32_t>(GetValue());
}

template <typename T, typename M>
std::vector<uint8_t> PatchParameter_host<T, M>::DefaultRaw() const
{
    std::vector<uint8_t> bytes;
    // The current value serves as the default, just as FT_DEFAULT does in FieldBytes.
    FieldBytes(FT_VALUE, 0, -1, bytes);
    return bytes;
}

template <typename T, typename M>
void PatchParameter_host<T, M>::ReadChangedValues(my_input_stream& stream)
{
    T value{};
    if constexpr (std::is_same_v<T, CString>) {
        std::u16string text;
        if (!stream.ReadWString(text)) return;
        value = CString(std::move(text));
    } else {
        stream >> value;
        // A failed read leaves before SetValue, so the parameter keeps its value.
        if (stream.Failed()) return;
    }
    // The flag is up just while SetValue runs. Putting back the saved state instead of false keeps
    // it up for an outer call that had already raised it.
    const bool saved = m_fromAudio;
    m_fromAudio = true;
    SetValue(value);
    m_fromAudio = saved;
}

template <typename T, typename M>
void PatchParameter_host<T, M>::OnPatchChange(int32_t)
{
    // A value read through the manager can change with no SetValue call: Program returns the
    // current patch number, so a patch change alters it. This notice makes up for that.
    if (AnnouncesOnPatchChange()) NotifyField(FT_VALUE, 0);
}

template <typename T, typename M>
CString PatchParameter_host<T, M>::GetDisplayText() const
{
    if constexpr (std::is_same_v<T, CString>) {
        return GetValue();
    } else {
        CString text;
        // An enumeration is shown by its number too, not by its entry in the list.
        text.Format(u"%d", GetValue());
        return text;
    }
}

template <typename T, typename M>
void PatchParameter_host<T, M>::SetField(int32_t field, const void* data, int32_t size, int32_t voice, int32_t patch)
{
    // A case that breaks goes on to the report at the end; one that returns skips it.
    switch (field) {
    case FT_VALUE:
        if constexpr (std::is_same_v<T, CString>) {
            CString text;
            FromRawValue(data, size, text);
            SetValue(text);
        } else {
            int32_t v = 0;
            // A block that does not read as an int changes nothing and is not reported.
            if (!ReadRawValue(data, size, v)) return;
            SetValue(v);
        }
        break;
    case FT_RANGE_MINIMUM:
    case FT_RANGE_MAXIMUM:
        // Tested at compile time, so metadata without a range never has to offer these fields.
        if constexpr (std::is_same_v<M, MetaData_ranged<int32_t>>) {
            if (!m_meta.SetFieldRaw(field, data, size)) return;
        }
        break;
    case FT_ENUM_LIST:
    case FT_FILE_EXTENSION:
        if constexpr (std::is_same_v<M, MetaData_enum> || std::is_same_v<M, MetaData_filename>)
            m_meta.SetFieldRaw(field, data, size);
        break;
    case FT_SHORT_NAME:
    case FT_DEFAULT:
        break;  // fixed for host parameters
    default:
        // The base class deals with the other fields, and the report below is not made for them.
        PatchParameter_base::SetField(field, data, size, voice, patch);
        return;
    }
    if (m_manager != nullptr) m_manager->OnParameterChanged(this, field, voice, data, size);
}

template <typename T, typename M>
bool PatchParameter_host<T, M>::FieldBytes(int32_t field, int32_t voice, int32_t patch,
                                           std::vector<uint8_t>& bytes) const
{
    // Cleared first, so the cases that answer false here leave the caller an empty block, not old
    // bytes.
    bytes.clear();
    switch (field) {
    // One value stands for all voices and patches: neither argument is used here.
    case FT_VALUE:
    case FT_DEFAULT:
        if constexpr (std::is_same_v<T, CString>)
            bytes = ValueToRaw(GetValue());
        else
            bytes = ValueToRaw(static_cast<int32_t>(GetValue()));
        return true;
    case FT_RANGE_MINIMUM:
    case FT_RANGE_MAXIMUM:
        if constexpr (std::is_same_v<M, MetaData_ranged<int32_t>>) {
            bytes = ValueToRaw(field == FT_RANGE_MINIMUM ? m_meta.GetMinimum() : m_meta.GetMaximum());
            return true;
        }
        return false;
    case FT_ENUM_LIST:
        if constexpr (std::is_same_v<M, MetaData_enum>) {
            bytes = ValueToRaw(m_meta.GetEnumList());
            return true;
        }
        return false;
    case FT_FILE_EXTENSION:
        if constexpr (std::is_same_v<M, MetaData_filename>) {
            bytes = ValueToRaw(CString(m_meta.GetFileExtension()));
            return true;
        }
        return false;
    case FT_HOST_OWNED:
        bytes.push_back(1);
        return true;
    default:
        return PatchParameter_base::FieldBytes(field, voice, patch, bytes);
    }
}

// Gives the datatype of the one or two fields that come with the metadata type M, or -1 for a
// field that is not among them. The last branch takes whatever M is left, which is
// MetaData_filename among the instantiations below; a further metadata type would land there
// unless it gets its own branch.
template <typename T, typename M>
int32_t PatchParameter_host<T, M>::TypedFieldType(int32_t field) const
{
    if constexpr (std::is_same_v<M, MetaData_ranged<int32_t>>)
        return (field == FT_RANGE_MINIMUM || field == FT_RANGE_MAXIMUM) ? DT_INT : -1;
    else if constexpr (std::is_same_v<M, MetaData_enum>)
        return field == FT_ENUM_LIST ? DT_STRING : -1;
    else
        return field == FT_FILE_EXTENSION ? DT_STRING : -1;
}

// The member templates are defined in this source file, so other files can link only to the
// combinations instantiated here. A host parameter with another value or metadata type needs a
// line of its own.
template class PatchParameter_host<int32_t, MetaData_ranged<int32_t>>;
template class PatchParameter_host<int32_t, MetaData_enum>;
template class PatchParameter_host<CString, MetaData_filename>;

PatchParameter_host_Program::PatchParameter_host_Program()
{
    m_name = CString(u"Program");
    m_meta.SetRange(0, 127);
}

int32_t PatchParameter_host_Program::GetValue() const
{
    return m_manager ? m_manager->GetCurrentPatch() : 0;
}

void PatchParameter_host_Program::SetValue(const int32_t& value)
{
    if (m_manager) m_manager->SetCurrentPatch(value);
}

void PatchParameter_host_Program::SetNormalized(float x)
{
    if (!ClampNormalized(x)) return;
    // The cast cuts the fraction off: 0.5 gives 63.5 and so program 63, and 127 is reached only at
    // 1.0.
    SetValue(static_cast<int32_t>(static_cast<double>(x) * 127.0));
}

PatchParameter_host_ProgramName::PatchParameter_host_ProgramName()
{
    m_name = CString(u"Program Name");
}

CString PatchParameter_host_ProgramName::GetValue() const
{
    return m_manager ? m_manager->GetProgramName(-1) : CString();
}

void PatchParameter_host_ProgramName::SetValue(const CString& value)
{
    if (m_manager) m_manager->SetProgramName(-1, value);
}

PatchParameter_host_ProgramNamesList::PatchParameter_host_ProgramNamesList()
{
    m_name = CString(u"Program Names List");
}

CString PatchParameter_host_ProgramNamesList::GetValue() const
{
    CString text;
    if (m_manager == nullptr) return text;
    const int32_t count = m_manager->Services().GetHostProgramCount();
    // Numbers start at 1 while program indices start at 0, and each entry ends in a comma: Piano
    // and Bass give "1:Piano,2:Bass,". The text is built anew on each read, and a count of 0
    // leaves it empty.
    for (int32_t i = 0; i < count; ++i) text.AppendFormat(u"%d:%s,", i + 1, m_manager->GetProgramName(i).GetString());
    return text;
}

PatchParameter_host_MidiChannelIn::PatchParameter_host_MidiChannelIn()
{
    m_name = CString(u"Midi Channel In");
    m_meta.SetRange(0, 16);
}

int32_t PatchParameter_host_MidiChannelIn::GetValue() const
{
    // Without a manager the answer is -1, which lies outside the range of 0 to 16 and so differs
    // from every setting in it.
    return m_manager ? m_manager->GetMidiChannel() : -1;
}

void PatchParameter_host_MidiChannelIn::SetValue(const int32_t& value)
{
    if (m_manager == nullptr) return;
    // The manager takes the channel before the container hears of it, so whatever the message sets
    // off finds the new channel request already made. The message goes out on each call, with no
    // test for an unchanged value.
    m_manager->SetMidiChannel(value);
    m_manager->SendContainerMessage("setc", value);
}

PatchParameter_host_PatchCommands::PatchParameter_host_PatchCommands()
{
    m_name = CString(u"Patch Commands");
    const CString list(u"Copy Patch=1,Load Inst,Save Inst,Load Bank,Save Bank");
    // SetField takes its size in bytes, and each char16_t unit of the list is two bytes.
    SetField(FT_ENUM_LIST, list.GetString(), list.GetLength() * 2, 0, -1);
}

void PatchParameter_host_PatchCommands::SetValue(const int32_t& value)
{
    // The value is a command to run, not a state kept here: each write runs it, even with the same
    // number twice, and so does a write through SetField or ReadChangedValues.
    if (m_manager) m_manager->Services().DoPatchCommand(value);
}

PatchParameter_host_VoiceAllocationMode::PatchParameter_host_VoiceAllocationMode()
{
    m_name = CString(u"Voice Allocation Mode");
    m_meta.SetRange(0, 10);
}

int32_t PatchParameter_host_VoiceAllocationMode::GetValue() const
{
    // Without a manager the default mode is reported, so a reader still gets a usable number.
    return m_manager ? m_manager->GetVoiceAllocationMode() : kDefaultVoiceAllocationMode;
}

void PatchParameter_host_VoiceAllocationMode::SetValue(const int32_t& value)
{
    if (m_manager == nullptr) return;
    // Same order as for the MIDI channel: first the manager, then the message to the container.
    m_manager->SetVoiceAllocationMode(value);
    m_manager->SendContainerMessage("mono", value);
}
