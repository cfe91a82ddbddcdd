/*
 * Connects a processing module to the engine through an entry block holding three function
 * pointers. The dispatcher thunk receives the block and looks up the object, while the process and
 * event thunks receive the object itself. Open asks the host for the pin count and matches the
 * pins to the module's list; after that, events reach pins and handlers through HandleEvent.
 * SetProcess swaps the process function while running, and DSP_CLOSE destroys the module.
 */
#include "vn_sdk/VNModule_base.h"

#include <algorithm>

namespace vn::sdk {

namespace {
// More processing pins than any module has: a count beyond it is not
// believed.
constexpr intptr_t kMaxPins = 4096;

bool IsProcessingPin(const VNPinProperties& p)
{
    // A pin is left out only if it has IO_UI_COMMUNICATION without IO_DSP_AND_UI; a pin with
    // neither flag counts.
    return !(p.flags & IO_UI_COMMUNICATION) || (p.flags & IO_DSP_AND_UI);
}

// DSP_GET_PROCESS_MEMBER's record, shared by the library's modules.
ProcessMemberRecord g_process_member;
}  // namespace

// process_ and block_.process start as a pair for the same function, because SetProcess compares
// only process_ to decide whether anything changed.
VNModule_base::VNModule_base(HostCallback callback, void* host_object)
    : callback_(callback), process_(&VNModule_base::ProcessNothing)
{
    block_.host = host_object;
    block_.object = this;
    block_.dispatcher = &DispatcherThunk;
    block_.process = &ProcessThunk<VNModule_base, &VNModule_base::ProcessNothing>;
    block_.event = &EventThunk;
}

VNModule_base::~VNModule_base() = default;

void VNModule_base::OnPlugStateChange(VNPin*) {}

void VNModule_base::HandleEvent(VNEvent* e)
{
    switch (e->event_type) {
    case MET_PIN_STATE:
        // A pin number outside the open pins gives null, and the event is dropped.
        if (VNPin* pin = GetPin(static_cast<int32_t>(e->ptr_parm1))) pin->OnStatusUpdate(e->int_parm1);
        break;
    case MET_MIDI:
        // Keeps the low 16 bits of the input number: 0x10003 arrives as 3.
        OnMidiData(e->time_stamp, e->int_parm1, static_cast<int16_t>(e->int_parm2 & 0xFFFF));
        break;
    case MET_CALL:
        // The parameter is the address of a CallThunk made by RunAt. An override of HandleEvent
        // must pass MET_CALL on to this one, or timed calls are lost.
        if (e->ptr_parm1) reinterpret_cast<void (*)(VNModule_base*)>(e->ptr_parm1)(this);
        break;
    default:
        break;  // program changes and unknown types
    }
}

intptr_t VNModule_base::Dispatcher(int32_t opcode, intptr_t index, intptr_t value, void* pointer, float opt)
{
    switch (opcode) {
    case DSP_OPEN:
        Open();
        return 0;
    case DSP_CLOSE:
        Close();
        delete this;
        return 1;
    case DSP_SET_SAMPLE_RATE:
        SetSampleRate(opt);
        return 0;
    case DSP_SET_BLOCK_SIZE:
        SetBlockSize(static_cast<int32_t>(value));
        return 0;
    case DSP_GET_PIN_PROPERTIES:
        if (!pointer) return 0;
        return GetPinProperties(static_cast<int32_t>(index), static_cast<VNPinProperties*>(pointer)) ? 1 : 0;
    case DSP_RESUME:
        Resume();
        // ResumeVoice follows Resume, and only for an index above 0.
        if (index > 0) ResumeVoice(static_cast<int32_t>(index));
        return 0;
    case DSP_GUI_DATA:
        OnGuiData(static_cast<int32_t>(value), static_cast<int32_t>(index), pointer);
        return 0;
    case DSP_GET_PROCESS_MEMBER:
        g_process_member.member_size = static_cast<int32_t>(sizeof(ProcessMember));
        // Points at process_ itself, not at a copy, so a later SetProcess shows through it until
        // another module's request refills the record.
        g_process_member.member = &process_;
        return reinterpret_cast<intptr_t>(&g_process_member);
    default:
        return 0;
    }
}

void VNModule_base::Open()
{
    // Limits the host's answer before it sizes an array: -1 becomes 0 and 5000 becomes 4096.
    const intptr_t count = std::clamp<intptr_t>(CallHost(HOST_GET_PIN_COUNT), 0, kMaxPins);
    pin_count_ = 0;
    m_pins.reset();
    if (count == 0) return;
    m_pins = std::make_unique<VNPin[]>(static_cast<size_t>(count));
    // Numbers every pin first, so one that no list row fills still has its index; its module stays
    // null, which turns its host calls into no-ops.
    for (int32_t i = 0; i < count; ++i) m_pins[i].index = i;
    pin_count_ = static_cast<int32_t>(count);

    // Panel-only pins are skipped: pin numbers count processing pins, as the
    // engine's do.
    int32_t made = 0;
    // Kept apart from made because k counts list rows and made counts pins. With 4 pins and rows
    // audio, panel-only, audio, pins 0 and 1 come from rows 0 and 2, last is 2, and pins 2 and 3
    // can only be copies of row 2.
    int32_t last = -1;
    VNPinProperties p;
    // Skipped rows do not advance made, so GetPinProperties must return false past its last row
    // for this loop to end.
    for (int32_t k = 0; made < count && QueryPinProperties(k, &p); ++k) {
        if (!IsProcessingPin(p)) continue;
        m_pins[made].Init(this, made, p.datatype, p.variable);
        ++made;
        last = k;
    }
    // Copies of an auto-duplicating last pin fill the rest, each with its
    // own storage.
    if (last < 0 || made >= count || !QueryPinProperties(last, &p)) return;
    // p was read again from row last, since the loop's final query may have left a later row or an
    // empty record in it.
    if (!IsProcessingPin(p) || !(p.flags & IO_AUTO_DUPLICATE)) return;
    for (int32_t j = made; j < count; ++j) m_pins[j].Init(this, j, p.datatype, nullptr);
}

void VNModule_base::Close() {}

void VNModule_base::SetSampleRate(float rate)
{
    // SampleRate reads this field, so an override should still call the base; SetBlockSize works
    // the same way.
    block_.sample_rate = rate;
}

void VNModule_base::SetBlockSize(int32_t size)
{
    block_.block_size = size;
}

float VNModule_base::SampleRate()
{
    return block_.sample_rate;
}

int32_t VNModule_base::BlockSize()
{
    return block_.block_size;
}

bool VNModule_base::GetPinProperties(int32_t, VNPinProperties*)
{
    return false;
}

void VNModule_base::Resume() {}
void VNModule_base::ResumeVoice(int32_t) {}
void VNModule_base::OnMidiData(int32_t, int32_t, int16_t) {}
void VNModule_base::OnGuiData(int32_t, int32_t, void*) {}

intptr_t VNModule_base::CallHost(int32_t opcode, intptr_t index, intptr_t value, void* pointer, float opt)
{
    return callback_ ? callback_(&block_, opcode, index, value, pointer, opt) : 0;
}

int32_t VNModule_base::SampleClock()
{
    return static_cast<int32_t>(CallHost(HOST_GET_SAMPLE_CLOCK));
}

VNPin* VNModule_base::GetPin(int32_t index)
{
    // The count is 0 until the array exists, so a null m_pins is never indexed.
    return index >= 0 && index < pin_count_ ? &m_pins[index] : nullptr;
}

bool VNModule_base::QueryPinProperties(int32_t index, VNPinProperties* properties)
{
    *properties = VNPinProperties{};
    // Starting from a cleared record keeps fields that an override leaves unset from carrying over
    // from the row before, as Open reuses one record.
    return GetPinProperties(index, properties);
}

void VNModule_base::AddEvent(int32_t time_stamp, int32_t event_type, int32_t int_parm1, int32_t int_parm2,
                             intptr_t ptr_parm1)
{
    // A local record, so its address holds good only during the host call.
    VNEvent e{time_stamp, event_type, int_parm1, int_parm2, ptr_parm1, nullptr};
    CallHost(HOST_ADD_EVENT, 0, 0, &e);
}

void VNModule_base::SetProcess(ProcessMember member, ProcessFunction thunk)
{
    if (member == process_) return;
    // Both forms change before the host is told, so the block already holds the new function when
    // the notice arrives.
    process_ = member;
    block_.process = thunk;
    CallHost(HOST_SUB_PROCESS_CHANGED);
}

intptr_t VNModule_base::DispatcherThunk(void* block, int32_t opcode, intptr_t index, intptr_t value, void* pointer,
                                        float opt) noexcept
{
    if (!block) return 0;
    auto* module = static_cast<VNModule_base*>(static_cast<ModuleEntryBlock*>(block)->object);
    if (!module) return 0;
    try {
        // DSP_CLOSE deletes the module in this call, so nothing after it may use the pointer.
        return module->Dispatcher(opcode, index, value, pointer, opt);
    } catch (...) {
        return 0;  // nothing crosses into the engine
    }
}

int32_t VNModule_base::EventThunk(void* object, VNEvent* event) noexcept
{
    if (!object || !event) return 0;
    try {
        // The constructor stored a VNModule_base pointer as the object, which is what makes this
        // cast from void valid.
        static_cast<VNModule_base*>(object)->HandleEvent(event);
    } catch (...) {}
    return 0;
}

}  // namespace vn::sdk
