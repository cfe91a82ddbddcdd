/*
 * Connects an engine that talks through an entry block to a C++ module with its own clock, pins
 * and event list. The two static thunks stored in the block recover the module from its object
 * field and forward to LegacyDispatcher or LegacyProcess. Dispatcher calls open the module, which
 * builds the pins, and queue events in time order; processing then alternates between running the
 * current process function and handling the next due event. LegacyOpen has to run before a pin
 * event can find its pin, and DSP_CLOSE ends the object's life.
 */
#include "vn_sdk/legacy/VNModule_base.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace vn::sdk::legacy {

namespace {
// Bounds the host's answer in LegacyOpen before the pin array is allocated.
constexpr intptr_t kMaxPins = 4096;
// Events one module holds at once in the usual case; more come from the heap.
constexpr int kPooledEvents = 256;
}  // namespace

// ---------------------------------------------------------------- pins

void VNPin::Init(VNModule_base* module, int32_t pin_index, int32_t datatype, void* pin_variable)
{
    InitPin(module, pin_index, datatype, pin_variable, false);
}

// State and value are both in place before OnPlugStateChange runs, so an override can read them
// from the pin. It is told even for datatypes the switch ignores.
void VNPin::LegacyUpdate(int32_t state, int32_t value)
{
    status = state;
    switch (m_datatype) {
    case DT_ENUM:
        if (variable) *static_cast<int16_t*>(variable) = static_cast<int16_t>(value);
        break;
    case DT_STRING:
        if (m_module) m_module->CallHost(HOST_REFRESH_TEXT_FROM_HANDLE, index, value);
        break;
    case DT_BOOL:
        if (variable) *static_cast<uint8_t*>(variable) = value != 0 ? 1 : 0;
        break;
    case DT_FLOAT:
        if (variable) std::memcpy(variable, &value, sizeof value);  // the float's bits
        break;
    default:
        break;
    }
    if (m_module) m_module->OnPlugStateChange(this);
    // OnPlugStateChange has still seen ST_STATIC; later readers find ST_STOP.
    if (state == ST_STATIC) status = ST_STOP;
}

// ---------------------------------------------------------------- module

VNModule_base::VNModule_base(HostCallback callback)
    : callback_(callback), process_(&VNModule_base::ProcessNothing), pool_(std::make_unique<EventNode[]>(kPooledEvents))
{
    block_.dispatcher = &DispatcherThunk;
    block_.object = this;
    block_.process = &ProcessThunk;
    // Linked from the last cell down, so pool_[0] is handed out first.
    for (int i = kPooledEvents - 1; i >= 0; --i) {
        pool_[i].next = free_;
        free_ = &pool_[i];
    }
}

VNModule_base::~VNModule_base()
{
    // Queued nodes may come from the heap, which pool_ does not free.
    while (head_) {
        EventNode* node = head_;
        head_ = node->next;
        GiveBack(node);
    }
}

VNModule_base::EventNode* VNModule_base::TakeNode()
{
    if (free_) {
        EventNode* node = free_;
        free_ = node->next;
        node->next = nullptr;
        return node;
    }
    return new EventNode;
}

void VNModule_base::GiveBack(EventNode* node) noexcept
{
    // The address tells a pool cell from a heap node; a heap node never joins the free list.
    if (node >= pool_.get() && node < pool_.get() + kPooledEvents) {
        node->next = free_;
        free_ = node;
    } else {
        delete node;
    }
}

void VNModule_base::OnPlugStateChange(VNPin*) {}

// process_ is read afresh for each stretch, so an event handler that calls SetSubProcess switches
// the sound from that event's sample on.
void VNModule_base::RunProcess(int32_t buffer_offset, int32_t sample_frames)
{
    (this->*process_)(buffer_offset, sample_frames);
}

// With the clock at 1000, 64 frames and one event at 1010, this runs 10 frames at the given
// offset, handles the event with the clock at 1010, then runs 54 frames at offset + 10 and ends at
// 1064.
void VNModule_base::LegacyProcess(int32_t buffer_offset, int32_t sample_frames)
{
    const int32_t end = sample_clock_ + sample_frames;
    int32_t remaining = sample_frames;
    while (head_) {
        // Distances, not raw times: the clock may wrap.
        const int32_t until = head_->event.time_stamp - sample_clock_;
        // A late event gives a negative distance, raised to 0 so that it is handled at once
        // without running samples.
        const int32_t n = until < remaining ? std::max(until, 0) : remaining;
        if (n > 0) {
            RunProcess(buffer_offset, n);
            sample_clock_ += n;
        }
        if (n == remaining) return;  // the event lies at or after the end
        remaining -= n;
        buffer_offset += n;
        EventNode* node = head_;
        head_ = node->next;
        // Copied out and its node returned before the handler runs, so the handler may queue new
        // events and even reuse this cell.
        VNEvent event = node->event;
        GiveBack(node);
        event.next = nullptr;
        HandleEvent(&event);
    }
    if (remaining > 0) RunProcess(buffer_offset, remaining);
    sample_clock_ = end;
}

intptr_t VNModule_base::LegacyDispatcher(int32_t opcode, intptr_t index, intptr_t value, void* pointer, float opt)
{
    switch (opcode) {
    case DSP_OPEN:
        LegacyOpen();
        return 0;
    case DSP_CLOSE:
        // Only the hook runs here; DispatcherThunk deletes the module after this returns.
        Close();
        return 0;
    case DSP_SET_SAMPLE_RATE:
        SetSampleRate(opt);
        return 0;
    case DSP_SET_BLOCK_SIZE:
        SetBlockSize(static_cast<int32_t>(value));
        return 0;
    case DSP_GET_ID:
        return pointer && GetUniqueId(static_cast<char*>(pointer)) ? 1 : 0;
    case DSP_GET_NAME:
        return pointer && GetName(static_cast<char*>(pointer)) ? 1 : 0;
    case DSP_GET_PIN_PROPERTIES:
        return pointer && GetPinProperties(static_cast<int32_t>(index), static_cast<VNPinProperties*>(pointer)) ? 1 : 0;
    case DSP_ADD_EVENT:
        if (pointer) QueueEvent(*static_cast<const VNEvent*>(pointer));
        return 0;
    case DSP_RESUME:
        Resume();
        return 0;
    case DSP_GET_MODULE_PROPERTIES:
        return pointer && GetModuleProperties(static_cast<ModuleInfoRecord*>(pointer)) ? 1 : 0;
    case DSP_QUERY_SLEEP:
        return head_ ? 0 : 1;
    default:
        return 0;
    }
}

void VNModule_base::LegacyOpen()
{
    sample_clock_ = static_cast<int32_t>(CallHost(HOST_GET_SAMPLE_CLOCK));
    const intptr_t count = std::clamp<intptr_t>(CallHost(HOST_GET_PIN_COUNT), 0, kMaxPins);
    // Zeroed before the old array goes, so GetPin never indexes a missing array, even if the
    // allocation below throws. Pointers from an earlier GetPin end here.
    pin_count_ = 0;
    m_pins.reset();
    if (count == 0) return;
    m_pins = std::make_unique<VNPin[]>(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) m_pins[i].index = i;
    pin_count_ = static_cast<int32_t>(count);
    // Every listed pin is a processing pin here.
    VNPinProperties p;
    int32_t i = 0;
    for (; i < count && QueryPinProperties(i, &p); ++i) m_pins[i].Init(this, i, p.datatype, p.variable);
    // The failed query that ended the loop blanked p, so the last described pin is asked again.
    // With 5 pins, 3 described and the third marked IO_AUTO_DUPLICATE, pins 3 and 4 take the
    // datatype of pin 2.
    if (i == 0 || i >= count || !QueryPinProperties(i - 1, &p) || !(p.flags & IO_AUTO_DUPLICATE)) return;
    for (int32_t j = i; j < count; ++j) m_pins[j].Init(this, j, p.datatype, nullptr);
}

void VNModule_base::Close() {}

void VNModule_base::SetSampleRate(float rate)
{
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

// ptr_parm1 is a pin index for MET_PIN_STATE but a function address, put there by RunAt, for
// MET_LEGACY_CALL. An override must pass on the types it does not handle itself.
void VNModule_base::HandleEvent(VNEvent* e)
{
    switch (e->event_type) {
    case MET_PIN_STATE:
        if (VNPin* pin = GetPin(static_cast<int32_t>(e->ptr_parm1))) pin->LegacyUpdate(e->int_parm1, e->int_parm2);
        break;
    case MET_MIDI:
        OnMidiData(e->time_stamp, e->int_parm1, static_cast<int16_t>(e->int_parm2 & 0xFFFF));
        break;
    case MET_LEGACY_CALL:
        if (e->ptr_parm1) reinterpret_cast<void (*)(VNModule_base*)>(e->ptr_parm1)(this);
        break;
    default:
        break;
    }
}

bool VNModule_base::GetModuleProperties(ModuleInfoRecord*)
{
    return false;
}
// Unless overridden, LegacyOpen gives the pins an index but never calls Init on them.
bool VNModule_base::GetPinProperties(int32_t, VNPinProperties*)
{
    return false;
}
bool VNModule_base::GetName(char*)
{
    return false;
}
bool VNModule_base::GetUniqueId(char*)
{
    return false;
}

// Raising overdue times keeps the list sorted: at clock 5000, events at 4000, 4800 and 5100 become
// 5000, 5000 and 5100.
void VNModule_base::Resume()
{
    sample_clock_ = static_cast<int32_t>(CallHost(HOST_GET_SAMPLE_CLOCK));
    // Events that fell due while the module slept happen now, not never.
    for (EventNode* node = head_; node; node = node->next)
        if (node->event.time_stamp - sample_clock_ < 0) node->event.time_stamp = sample_clock_;
}

void VNModule_base::OnMidiData(int32_t, int32_t, int16_t) {}

// Without a callback every request answers 0, so LegacyOpen then starts the clock at 0 with no
// pins.
intptr_t VNModule_base::CallHost(int32_t opcode, intptr_t index, intptr_t value, void* pointer, float opt)
{
    return callback_ ? callback_(&block_, opcode, index, value, pointer, opt) : 0;
}

VNPin* VNModule_base::GetPin(int32_t index)
{
    return index >= 0 && index < pin_count_ ? &m_pins[index] : nullptr;
}

bool VNModule_base::QueryPinProperties(int32_t index, VNPinProperties* properties)
{
    *properties = VNPinProperties{};
    return GetPinProperties(index, properties);
}

void VNModule_base::QueueEvent(const VNEvent& event)
{
    // Taken before the list is touched: if the allocation throws, the queue is unchanged.
    EventNode* node = TakeNode();
    node->event = event;
    node->event.next = nullptr;
    // Walks the links rather than the nodes, so inserting at the head needs no special case.
    // Comparing by difference keeps the order across a clock wrap.
    EventNode** at = &head_;
    while (*at && (*at)->event.time_stamp - event.time_stamp <= 0) at = &(*at)->next;
    node->next = *at;
    *at = node;
}

void VNModule_base::Sleep()
{
    if (!head_) CallHost(HOST_SLEEP);
}

intptr_t VNModule_base::DispatcherThunk(void* block, int32_t opcode, intptr_t index, intptr_t value, void* pointer,
                                        float opt) noexcept
{
    if (!block) return 0;
    auto* module = static_cast<VNModule_base*>(static_cast<LegacyEntryBlock*>(block)->object);
    if (!module) return 0;
    try {
        const intptr_t answer = module->LegacyDispatcher(opcode, index, value, pointer, opt);
        // The block lies inside the module, so the engine must not use it after DSP_CLOSE has
        // answered 1.
        if (opcode != DSP_CLOSE) return answer;
        delete module;
        return 1;
    } catch (...) {
        return 0;  // nothing crosses into the engine
    }
}

// Answers 0 in every case; an exception abandons the rest of the stretch.
int32_t VNModule_base::ProcessThunk(void* block, int32_t buffer_offset, int32_t sample_frames) noexcept
{
    if (!block) return 0;
    auto* module = static_cast<VNModule_base*>(static_cast<LegacyEntryBlock*>(block)->object);
    if (!module) return 0;
    try {
        module->LegacyProcess(buffer_offset, sample_frames);
    } catch (...) {}
    return 0;
}

}  // namespace vn::sdk::legacy
