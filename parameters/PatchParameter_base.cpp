/*
 * Keeps a parameter's values in rows, one per voice, each with a slot per program, and passes
 * changes on to the audio side and to the manager's listeners. Writes meet in SetField, which
 * stores the value, posts it to the audio queue and then reports it through OnParameterChanged.
 * Reads meet in FieldBytes, which turns a field into raw bytes for notifications, streams and the
 * raw getters. Messages from the audio side come in through ReceiveMessage, where m_fromAudio
 * keeps SetField from echoing values back. Rows must exist, through AllocateStorage or loading,
 * before a value can be stored.
 */
#include "parameters/PatchParameter_base.h"

#include "engine/FourCharCode.h"
#include "engine/PinTypes.h"
#include "engine/interThreadQue.h"
#include "engine/my_input_stream.h"
#include "engine/my_output_stream.h"
#include "parameters/CPatchManager.h"
#include "parameters/DialogService.h"
#include "parameters/DspMessage.h"
#include "parameters/TypedValues.h"

namespace {

// The numbering from 1 has to agree with LearnMenuItem, because the chosen number comes back
// through FT_MENU_SELECTION to RunLearnMenu.
constexpr char16_t kMenuItems[] = u"Learn=1, UnLearn, Edit...";

// The most a "ppc" entry from the audio side may carry; anything larger is
// taken as a damaged message.
constexpr int32_t kMaxValueBytes = 64 * 1024 * 1024;

}  // namespace

PatchParameter_base::PatchParameter_base() = default;

PatchParameter_base::~PatchParameter_base() = default;

// The parameter's own flag decides first; otherwise the module is asked, which needs both a module
// and a manager. Until both are set, a parameter with the flag off counts as patch-dependent.
bool PatchParameter_base::IsPatchIndependent() const
{
    if (m_ignoreProgramChange) return true;
    return m_module != nullptr && m_manager != nullptr && m_manager->Services().IgnoresProgramChange(m_module);
}

// A patch-independent parameter keeps its value in slot 0, so the manager's current program must
// not be used as an index: with program 5 current, its one-slot row would reject index 5.
int32_t PatchParameter_base::EffectivePatch() const
{
    if (IsPatchIndependent() || m_manager == nullptr) return 0;
    return m_manager->GetCurrentPatch();
}

int32_t PatchParameter_base::GetPatchCount() const
{
    return m_rows.empty() ? 0 : m_rows.front()->GetPatchCount();
}

// Returns null for a voice outside the rows, so callers can pass unchecked voice numbers but must
// test the result. The row stays owned by m_rows and is gone after AllocateStorage.
PatchStorageBase* PatchParameter_base::GetRow(int32_t voice) const
{
    if (voice < 0 || static_cast<size_t>(voice) >= m_rows.size()) return nullptr;
    return m_rows[static_cast<size_t>(voice)].get();
}

// True means the value was accepted, even if it equalled the stored one.
bool PatchParameter_base::StoreRowValue(int32_t voice, int32_t patch, const void* data, int32_t size)
{
    PatchStorageBase* row = GetRow(voice);
    if (row == nullptr || patch < 0 || patch >= row->GetPatchCount()) return false;
    // Fixed-size rows copy their full value size whatever size they are given, so shorter data
    // would be read past its end. Longer data is accepted and the excess ignored.
    if (!IsVariableSize() && size < ValueFixedSize()) return false;
    row->SetValue(data, size, patch);
    return true;
}

// Drops all earlier values, so the polyphonic and ignore-program-change settings must be in place
// first. Without initialise, fixed-size values start as zero bytes and variable-size ones empty.
// Nothing is sent or announced.
void PatchParameter_base::AllocateStorage(bool initialise, int32_t patches)
{
    if (patches == -1) patches = IsPatchIndependent() ? 1 : kPatchCount;
    m_rows = MakePatchRows(m_polyphonic ? kVoiceRows : 1, patches, IsVariableSize(), ValueFixedSize());
    if (!initialise) return;
    const std::vector<uint8_t> initial = DefaultRaw();
    for (auto& row : m_rows) row->SetAll(initial.data(), static_cast<int32_t>(initial.size()));
}

void PatchParameter_base::SetIgnoreProgramChange(bool ignore)
{
    m_ignoreProgramChange = ignore;
    UpdatePatchCount();
}

// Going from 1 to 128 programs gives each program the value of program 0; going from 128 to 1
// keeps only program 0. The effective patch may have moved as well, so Value and Normalized of
// voice 0 are announced again.
void PatchParameter_base::UpdatePatchCount()
{
    if (m_rows.empty()) return;
    const int32_t patches = IsPatchIndependent() ? 1 : kPatchCount;
    for (auto& row : m_rows) row->SetPatchCount(patches);
    NotifyField(FT_VALUE, 0);
    NotifyField(FT_NORMALIZED, 0);
}

// Without a module or manager the path is just the slash and the name.
CString PatchParameter_base::GetPath() const
{
    std::u16string path;
    if (m_module != nullptr && m_manager != nullptr) path = m_manager->Services().GetModulePath(m_module);
    path += u"/";
    path += m_name.str();
    return CString(std::move(path));
}

// Drops the message when there is no manager or no queue, so callers need not check whether audio
// is running. The handle tells the receiver which parameter is meant.
void PatchParameter_base::PostToDsp(const char* id, const DspMessage& message) const
{
    if (m_manager == nullptr) return;
    if (interThreadQue* queue = m_manager->GetDspQueue()) message.Post(*queue, GetHandle(), id);
}

void PatchParameter_base::SendValue(int32_t patch, int32_t voice, bool bulk)
{
    const PatchStorageBase* row = GetRow(voice);
    if (row == nullptr || patch < 0 || patch >= row->GetPatchCount() || m_manager == nullptr ||
        m_manager->GetDspQueue() == nullptr)
        return;
    DspMessage message;
    // The order is flag, patch, voice if polyphonic, size if variable-size, then the bytes. This
    // differs from incoming "ppc" entries, which put the voice first and carry it in every entry.
    message.UInt8(bulk ? 1 : 0).Int32(patch);
    if (m_polyphonic) message.Int32(voice);
    const int32_t size = row->GetSize(patch);
    if (IsVariableSize()) message.Int32(size);
    message.Bytes(row->GetData(patch), size);
    PostToDsp("ppc", message);
}

void PatchParameter_base::SendAutomationId()
{
    DspMessage message;
    message.Int32(m_automationId);
    PostToDsp("CCID", message);
}

void PatchParameter_base::SendAutomationSysex()
{
    DspMessage message;
    message.QueueString(m_sysex.view());
    PostToDsp("CCSX", message);
}

// Reads the field at the effective patch, so the new state must be stored before this is called.
// An empty field, or one without bytes, is still announced, with null and size 0.
void PatchParameter_base::NotifyField(int32_t field, int32_t voice)
{
    if (m_manager == nullptr) return;
    std::vector<uint8_t> bytes;
    FieldBytes(field, voice, -1, bytes);
    m_manager->OnParameterChanged(this, field, voice, bytes.empty() ? nullptr : bytes.data(),
                                  static_cast<int32_t>(bytes.size()));
}

void PatchParameter_base::RunLearnMenu(int32_t item)
{
    switch (item) {
    case MENU_LEARN: {
        const int32_t id = kAutomationLearn;
        // Going through SetField makes the new id reach both the audio side and the listeners;
        // setting the member alone would do neither.
        SetField(FT_AUTOMATION, &id, 4, 0, -1);
        break;
    }
    case MENU_UNLEARN: {
        const int32_t id = kAutomationNone;
        SetField(FT_AUTOMATION, &id, 4, 0, -1);
        break;
    }
    case MENU_EDIT:
        GetDialogService().AssignController(m_manager, this);
        break;
    default:
        break;
    }
}

// Rejected fields and data that cannot be read return early, which skips the announcement at the
// end. Cases that break out of the switch reach it.
void PatchParameter_base::SetField(int32_t field, const void* data, int32_t size, int32_t voice, int32_t patch)
{
    const int32_t effective = EffectivePatch();
    switch (field) {
    case FT_VALUE: {
        const int32_t p = patch == -1 ? effective : patch;
        PatchStorageBase* row = GetRow(voice);
        if (row == nullptr || p < 0 || p >= row->GetPatchCount()) return;
        if (!IsVariableSize() && size < ValueFixedSize()) return;
        if (size < 0) return;
        if (!row->SetValue(data, size, p)) return;  // an equal value changes nothing and tells nobody
        if (!m_fromAudio) SendValue(p, voice, false);
        // Normalized is derived from the value, so it changes too. NotifyField reads the effective
        // patch, so a write to another program has nothing to announce here.
        if (p == effective) NotifyField(FT_NORMALIZED, voice);
        break;
    }
    case FT_SHORT_NAME:
        FromRawValue(data, size, m_name);
        // The path ends in the name, so a rename changes it as well.
        NotifyField(FT_PATH, voice);
        break;
    case FT_MENU_SELECTION: {
        int32_t item = 0;
        if (!ReadRawValue(data, size, item)) return;
        RunLearnMenu(item);
        break;
    }
    case FT_IGNORE_PROGRAM_CHANGE:
        if (!ReadRawValue(data, size, m_ignoreProgramChange)) return;
        UpdatePatchCount();
        break;
    case FT_PRIVATE:
        if (!ReadRawValue(data, size, m_private)) return;
        break;
    case FT_GRAB:
        if (!ReadRawValue(data, size, m_grab)) return;
        break;
    case FT_AUTOMATION:
        if (!ReadRawValue(data, size, m_automationId)) return;
        SendAutomationId();
        break;
    case FT_AUTOMATION_SYSEX:
        FromRawValue(data, size, m_sysex);
        SendAutomationSysex();
        break;
    case FT_NORMALIZED: {
        float x = 0.0f;
        if (!ReadRawValue(data, size, x)) return;
        SetNormalized(x);
        break;
    }
    case FT_RANGE_MINIMUM:
    case FT_RANGE_MAXIMUM:
    case FT_ENUM_LIST:
    case FT_FILE_EXTENSION:
    case FT_DEFAULT:
        if (!SetTypedField(field, data, size)) return;
        break;
    default:
        return;  // path, menu items, host-owned and unknown fields cannot be written
    }
    // A write to a program that is not in effect is stored and sent to audio but not announced.
    // With program 5 in effect, writing patch 7 stays quiet, while patch 5 or -1 is reported.
    if (m_manager != nullptr && (patch == -1 || patch == effective))
        m_manager->OnParameterChanged(this, field, voice, data, size);
}

// The base has no typed metadata. Returning false makes SetField stop without an announcement;
// derived types override this together with GetTypedField and TypedFieldType.
bool PatchParameter_base::SetTypedField(int32_t, const void*, int32_t)
{
    return false;
}

bool PatchParameter_base::GetTypedField(int32_t, std::vector<uint8_t>&) const
{
    return false;
}

int32_t PatchParameter_base::TypedFieldType(int32_t) const
{
    return -1;
}

// True with no bytes means the field exists but is empty, as for an empty text value; false means
// there is no such field, voice or patch. The output is cleared first, so old contents do not leak
// through.
bool PatchParameter_base::FieldBytes(int32_t field, int32_t voice, int32_t patch, std::vector<uint8_t>& bytes) const
{
    bytes.clear();
    switch (field) {
    case FT_VALUE: {
        const PatchStorageBase* row = GetRow(voice);
        const int32_t p = patch == -1 ? EffectivePatch() : patch;
        if (row == nullptr || p < 0 || p >= row->GetPatchCount()) return false;
        const uint8_t* data = row->GetData(p);
        if (data != nullptr) bytes.assign(data, data + row->GetSize(p));
        return true;
    }
    case FT_SHORT_NAME:
        bytes = ValueToRaw(m_name);
        return true;
    case FT_PATH:
        bytes = ValueToRaw(GetPath());
        return true;
    case FT_AUTOMATION_SYSEX:
        bytes = ValueToRaw(m_sysex);
        return true;
    case FT_MENU_ITEMS:
        // Text and blob values get an empty menu, and the call still succeeds.
        if (ValueDatatype() != DT_STRING && ValueDatatype() != DT_BLOB) bytes = ValueToRaw(CString(kMenuItems));
        return true;
    case FT_MENU_SELECTION:
        bytes = ValueToRaw(int32_t{-1});
        return true;
    case FT_IGNORE_PROGRAM_CHANGE:
        bytes = ValueToRaw(m_ignoreProgramChange);
        return true;
    case FT_PRIVATE:
        bytes = ValueToRaw(m_private);
        return true;
    case FT_GRAB:
        bytes = ValueToRaw(m_grab);
        return true;
    case FT_HOST_OWNED:
        bytes = ValueToRaw(false);
        return true;
    case FT_AUTOMATION:
        bytes = ValueToRaw(m_automationId);
        return true;
    case FT_NORMALIZED:
        bytes = ValueToRaw(GetNormalized());
        return true;
    case FT_RANGE_MINIMUM:
    case FT_RANGE_MAXIMUM:
    case FT_ENUM_LIST:
    case FT_FILE_EXTENSION:
    case FT_DEFAULT:
        return GetTypedField(field, bytes);
    default:
        return false;
    }
}

void* PatchParameter_base::GetFieldRaw(int32_t field, int32_t voice, int32_t patch, int32_t& size) const
{
    std::vector<uint8_t> bytes;
    FieldBytes(field, voice, patch, bytes);
    size = static_cast<int32_t>(bytes.size());
    return RawValueCopy(bytes.data(), size);
}

// Builds the whole field just to measure it, so it costs as much as fetching it.
int32_t PatchParameter_base::GetFieldSize(int32_t field, int32_t voice, int32_t patch) const
{
    std::vector<uint8_t> bytes;
    FieldBytes(field, voice, patch, bytes);
    return static_cast<int32_t>(bytes.size());
}

// Copies voice 0 of the effective patch to programs first through last, both included. SetField
// skips programs outside the row and those already holding the same bytes.
void PatchParameter_base::CopyPatch(int32_t first, int32_t last)
{
    if (IsPatchIndependent()) return;
    std::vector<uint8_t> bytes;
    if (!FieldBytes(FT_VALUE, 0, -1, bytes)) return;
    for (int32_t p = first; p <= last; ++p) SetField(FT_VALUE, bytes.data(), static_cast<int32_t>(bytes.size()), 0, p);
}

// The argument is unused: the values come from the manager's current patch, which must already be
// the new one when this is called.
void PatchParameter_base::OnPatchChange(int32_t)
{
    if (IsPatchIndependent()) return;
    NotifyField(FT_VALUE, 0);
    NotifyField(FT_NORMALIZED, 0);
}

// If the value is missing, a variable-size parameter still writes a size of 0, while a fixed-size
// one writes nothing.
void PatchParameter_base::WriteValue(my_output_stream& stream)
{
    std::vector<uint8_t> bytes;
    FieldBytes(FT_VALUE, 0, -1, bytes);
    if (IsVariableSize()) stream << static_cast<int32_t>(bytes.size());
    if (!bytes.empty()) stream.Write(bytes.data(), static_cast<int>(bytes.size()));
}

// Reads entries of voice, patch, optional size and bytes until a voice of -1. A damaged entry ends
// the loop, but the entries before it stay applied.
void PatchParameter_base::ReadChangedValues(my_input_stream& stream)
{
    const bool savedFromAudio = m_fromAudio;
    m_fromAudio = true;
    std::vector<uint8_t> bytes;
    // At most one entry per (voice, patch): a message that claims more is damaged.
    for (int32_t entries = 0; entries <= kVoiceRows * kPatchCount; ++entries) {
        int32_t voice = -1;
        stream >> voice;
        if (voice == -1 || stream.Failed()) break;
        int32_t patch = 0;
        stream >> patch;
        int32_t size = ValueFixedSize();
        if (IsVariableSize()) stream >> size;
        // The size is checked against what the stream still holds before the buffer grows, so a
        // damaged size cannot force a huge allocation.
        if (stream.Failed() || size < 0 || size > kMaxValueBytes || size > stream.Remaining()) break;
        bytes.resize(static_cast<size_t>(size));
        if (!stream.Read(bytes.data(), size)) break;
        // The entry's bytes are already consumed, so if SetField refuses its voice or patch, the
        // next entry is still read from the right place.
        SetField(FT_VALUE, bytes.data(), size, voice, patch);
    }
    m_fromAudio = savedFromAudio;
}

void PatchParameter_base::ReceiveMessage(int32_t id, my_input_stream& stream)
{
    if (id == MakeFourCC("lern")) {
        int32_t automation = 0;
        stream >> automation;
        if (stream.Failed()) return;
        // Set directly rather than through SetField, which would send the id back to the audio
        // side it came from.
        m_automationId = automation;
        NotifyField(FT_AUTOMATION, 0);
    } else if (id == MakeFourCC("ppc")) {
        uint8_t flag = 0;
        stream >> flag;
        if (stream.Failed()) return;
        // The flag marks the changes quiet to the host only while this message is applied; the
        // earlier setting returns when the scope ends.
        QuietScope quiet(*this, flag != 0);
        ReadChangedValues(stream);
    }
}

int32_t PatchParameter_base::IsAutomatable(bool& automatable)
{
    automatable = !IsPrivate();
    return 0;
}

int32_t PatchParameter_base::IsPolyphonic(bool& polyphonic)
{
    polyphonic = m_polyphonic;
    return 0;
}

int32_t PatchParameter_base::IsReserved(bool& answer)
{
    answer = false;
    return 0;
}

int32_t PatchParameter_base::IsPrivate(bool& isPrivate)
{
    isPrivate = IsPrivate();
    return 0;
}

int32_t PatchParameter_base::GetHandle(int32_t& handle)
{
    handle = GetHandle();
    return 0;
}

// The range test relies on the metadata field numbers from FT_RANGE_MINIMUM to FT_FILE_EXTENSION
// being contiguous. Default lies outside them and shares the Value's datatype.
int32_t PatchParameter_base::GetFieldType(int32_t field, int32_t& datatype)
{
    if (field == FT_VALUE || field == FT_DEFAULT)
        datatype = ValueDatatype();
    else if (field >= FT_RANGE_MINIMUM && field <= FT_FILE_EXTENSION)
        datatype = TypedFieldType(field);
    else
        datatype = ParameterFieldDatatype(field);
    return 0;
}

// Returns 0 even when SetField rejects the field or its data.
int32_t PatchParameter_base::SetFieldRaw(int32_t field, int32_t voice, const void* data, int32_t size)
{
    SetField(field, data, size, voice, -1);
    return 0;
}

int32_t PatchParameter_base::GetFieldSize(int32_t field, int32_t voice, int32_t& size)
{
    size = GetFieldSize(field, voice, -1);
    return 0;
}

int32_t PatchParameter_base::GetFieldRaw(int32_t field, int32_t voice, void*& data, int32_t& size)
{
    data = GetFieldRaw(field, voice, -1, size);
    return 0;
}
