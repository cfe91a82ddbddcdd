/*
 * Runs a module's process function between its timed events and carries pin values from one module
 * to the next. Process looks at the head of the event queue, runs the samples before it, handles
 * what is due and goes on. An output's value goes through SendPlugValue, SendPinData and
 * QueuePinEvent to become an event on the wired input, whose module writes it into the pin with
 * SetPinValueFromEvent. sample_clock dates these steps, while idle and flags tell whether the
 * module belongs on the run list. Plugs with their buffers and audio_master have to be in place
 * before Open.
 */
#include "engine/ug_base.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>

#include "engine/EngineHost.h"
#include "engine/FourCharCode.h"
#include "engine/LookupTableRegistry.h"
#include "engine/Refreshable.h"
#include "engine/SampleClock.h"
#include "engine/SincInterpolationTable.h"
#include "engine/USampBlock.h"
#include "engine/VnAudioMaster.h"
#include "engine/my_msg_que_output_stream.h"
#include "engine/ug_container.h"

ug_base::ug_base() : EventProcessor(nullptr), clone_source(this), process_function(&ug_base::ProcessNothing) {}

ug_base::~ug_base()
{
    for (auto it = plugs.rbegin(); it != plugs.rend(); ++it) {
        (*it)->DisconnectAll();
        delete *it;
    }
    plugs.clear();
}

// ---------------------------------------------------------------- plugs

void ug_base::AddPlug(UPlug* plug)
{
    // The index is the plug's place in the array, and pin events address a plug by it. An id set
    // earlier is kept; with -1, the third plug added gets index 2 and id 2.
    plug->index = static_cast<int>(plugs.size());
    if (plug->plug_id == -1) plug->plug_id = plug->index;
    plugs.push_back(plug);
}

UPlug* ug_base::GetPlug(int index) const
{
    if (index < 0 || index >= GetPlugCount()) throw std::invalid_argument("plug index out of range");
    return plugs[static_cast<size_t>(index)];
}

UPlug* ug_base::PlugAt(int index) const noexcept
{
    if (index < 0 || index >= GetPlugCount()) return nullptr;
    return plugs[static_cast<size_t>(index)];
}

UPlug* ug_base::GetPlugById(int id) const noexcept
{
    for (auto it = plugs.rbegin(); it != plugs.rend(); ++it)
        if ((*it)->plug_id == id) return *it;
    return nullptr;
}

// The name's position in the pin list is used as the plug index, so the answer fits a module whose
// plugs follow that list one for one, as BuildFromPinList makes them.
UPlug* ug_base::GetPlugByName(std::u16string_view name)
{
    PinList pins;
    ListPins(pins);
    for (size_t i = 0; i < pins.size(); ++i)
        if (pins[i].name == name) return PlugAt(static_cast<int>(i));
    return nullptr;
}

void ug_base::CreateAllPlugBuffers()
{
    for (auto it = plugs.rbegin(); it != plugs.rend(); ++it) (*it)->CreateBuffer();
}

void ug_base::CreatePlugsFromPinList()
{
    PinList pins;
    ListPins(pins);
    for (const PinDescription& d : pins) {
        // A pin passed over here or on the next line gets no plug, so later plugs close up and
        // their indexes can be lower than their places in the pin list.
        if ((d.flags & IO_UI_COMMUNICATION) && !(d.flags & IO_DSP_AND_UI)) continue;
        if (d.flags & (IO_AUTO_DUPLICATE | 0x40)) continue;
        AddPlug(new UPlug(this, d));
    }
}

void ug_base::SetupPlugs()
{
    for (auto it = plugs.rbegin(); it != plugs.rend(); ++it)
        if ((*it)->datatype == DT_FSAMPLE) (*it)->CreateBuffer();
}

void ug_base::BuildFromPinList()
{
    PinList pins;
    ListPins(pins);
    for (const PinDescription& d : pins) AddPlug(new UPlug(this, d));
    SetupPlugs();
}

// ---------------------------------------------------------------- processing loop

void ug_base::Process(int offset, int count) noexcept
{
    // Most calls have no event due within them: one call, no cutting.
    const VarnolaEvent* head = HeadEvent();
    // An event dated exactly at the end belongs to the next call: with the clock at 1000 and 64
    // samples, an event at 1064 leaves the block whole, while one at 1063 cuts it.
    if (!head || ClockDistance(head->time_stamp, sample_clock) >= count) {
        const uint32_t end = sample_clock + static_cast<uint32_t>(count);
        CallProcess(offset, count);
        sample_clock = end;
        return;
    }
    ProcessAroundEvents(offset, count);
}

// Cuts the block at the event times. With the clock at 1000, 64 samples and events at 1010 and
// 1040, the process function gets 10 samples, then 30, then the last 24. The clock is moved on
// before the handlers run, so they see the sample at which their event is due.
void ug_base::ProcessAroundEvents(int offset, int count) noexcept
{
    const uint32_t end = sample_clock + static_cast<uint32_t>(count);
    int remaining = count;
    while (VarnolaEvent* head = HeadEvent()) {
        // An event dated before the clock (which the posting rule forbids) is
        // taken as due now, never as a wrapped sample count.
        const int32_t until = ClockDistance(head->time_stamp, sample_clock);
        const int n = until <= 0 ? 0 : std::min(until, remaining);
        if (n > 0) {
            CallProcess(offset, n);
            sample_clock += static_cast<uint32_t>(n);
            remaining -= n;
            // The block is used up, so an event dated at its end stays queued for the next call,
            // just as in Process.
            if (remaining == 0) break;
            offset += n;
        }
        // The pin values due now are written before the first handler runs, so a module that
        // reacts to one pin already reads the new values of the others. The events stay queued for
        // the next loop to remove.
        for (VarnolaEvent* e = HeadEvent(); e && ClockAtOrBefore(e->time_stamp, sample_clock); e = e->list.next)
            if (e->event_type == UET_EVENT_SETPIN) SetPinValueFromEvent(e);
        // The head is fetched anew each round because a handler may add events. It leaves the
        // queue before it is handled, so that RepostHandledEvent can put the same event back in.
        while ((head = HeadEvent()) && ClockAtOrBefore(head->time_stamp, sample_clock)) {
            RemoveHead();
            HandleEvent(head);
            // A reposted event is in the queue again; releasing it here would leave the queue
            // holding an event that has been given back.
            if (head == reposted_)
                reposted_ = nullptr;
            else
                VarnolaEvent::Release(head);
        }
    }
    if (remaining > 0) CallProcess(offset, remaining);
    sample_clock = end;
}

void ug_base::RepostHandledEvent(VarnolaEvent* e, uint32_t time) noexcept
{
    e->time_stamp = time;
    reposted_ = e;
    AddEvent(e);
}

void ug_base::HandleEvent(VarnolaEvent* e) noexcept
{
    switch (e->event_type) {
    case UET_UI_NOTIFY:
        HandleUiNotify(e->parm1, e->parm2);
        break;
    case UET_RUN_FUNCTION:
        if (e->parm3) reinterpret_cast<ScheduledCall>(e->parm3)(this);
        break;
    case UET_EVENT_SETPIN:
    case UET_EVENT_STREAMING_START:
    case UET_EVENT_STREAMING_STOP: {
        // A pin index from outside the plug array is refused here: this runs
        // on the audio thread, where nothing may throw into the host.
        UPlug* plug = PlugAt(e->parm1);
        if (!plug) break;
        const int state = e->event_type == UET_EVENT_STREAMING_START ? ST_RUN : ST_STATIC;
        plug->stream_state = state;
        // A pin without wires still reports its change, through a connector on the stack whose
        // source is null. It ends with this block, so a handler must not keep the pointer.
        Connector unwired{nullptr, plug};
        OnPlugStateChange(e->time_stamp, plug->HasConnectors() ? plug->connectors.front() : &unwired, state);
        // ST_STATIC lasts for the handler call; afterwards the pin rests at ST_STOP.
        if (state == ST_STATIC) plug->stream_state = ST_STOP;
        break;
    }
    default:
        break;
    }
}

void ug_base::HandleUiNotify(int code, int /*value*/) noexcept
{
    if (code == 1) SendPendingOutputs();
}

void ug_base::ReceiveMessage(int id, my_input_stream& stream)
{
    if (idle && !(flags & UGF_SUSPENDED)) Wake();
    HandleMessage(id, stream);
}

void ug_base::HandleMessage(int id, my_input_stream& stream)
{
    if (id == MakeFourCC("noti")) AudioMaster()->OnUiNotify(this, stream);
}

// ---------------------------------------------------------------- lifecycle

void ug_base::Open()
{
    static_count = GetBlockSize();
    AudioMaster()->InsertInRunList(this);
    // A plug with a buffer slot gets the address of its samples written there, so the sample
    // buffers have to exist before Open.
    for (auto it = plugs.rbegin(); it != plugs.rend(); ++it)
        if ((*it)->buffer_slot) *(*it)->buffer_slot = (*it)->GetSamplePointer();
    flags |= UGF_OPEN;
    message_name_ = GetModuleName();
    AddEvent(NewEvent(0, UET_OPEN_MARKER));
}

void ug_base::Close()
{
    flags &= ~static_cast<uint32_t>(UGF_OPEN);
}

void ug_base::Suspend() noexcept
{
    if (flags & UGF_NEVER_SUSPEND) return;
    AudioMaster()->RemoveFromRunList(this);
    flags |= UGF_SUSPENDED;
}

// Resume is virtual and takes no time, so the start time reaches it through two members that are
// valid during this call.
void ug_base::ResumeFrom(uint32_t time) noexcept
{
    resuming_ = true;
    resume_time_ = time;
    Resume();
    resuming_ = false;
}

void ug_base::Resume() noexcept
{
    if (!(flags & UGF_SUSPENDED)) return;
    flags &= ~static_cast<uint32_t>(UGF_SUSPENDED);
    // A module that was running goes back on the run list. One that was asleep is woken if events
    // are waiting, and otherwise stays off the list.
    if (!idle) {
        if (resuming_)
            AudioMaster()->InsertInRunListFrom(this, resume_time_);
        else
            AudioMaster()->InsertInRunList(this);
    } else if (HasEvents())
        Wake();
    if (static_count > 0) static_count = GetBlockSize();
}

// ---------------------------------------------------------------- values and events

void ug_base::QueuePinEvent(uint32_t time, int pin, int datatype, const void* bytes1, int size1, const void* bytes2,
                            int size2) noexcept
{
    // Suspend takes the module off the run list, so its queue is not worked through; older values
    // for this pin are dropped instead of piling up. MIDI is left out because a later message does
    // not replace an earlier one.
    if ((flags & UGF_SUSPENDED) && datatype != DT_MIDI) DropStalePinEvents(pin);
    size1 = bytes1 ? std::max(size1, 0) : 0;
    size2 = bytes2 ? std::max(size2, 0) : 0;
    const int total = size1 + size2;
    VarnolaEvent* e = NewEvent(time, datatype == DT_MIDI ? UET_EVENT_MIDI : UET_EVENT_SETPIN, pin, total);
    if (!e) return;  // the pool is full: refused and counted there
    uint8_t* dest;
    // Short data lies inside the event from parm3 on, longer data in an extra block; the total
    // size is stored in the event either way. If the block cannot be had, the event is released
    // and the value is lost.
    if (total <= kEventInlineBytes) {
        dest = reinterpret_cast<uint8_t*>(&e->parm3);
    } else {
        dest = e->AllocateExtra(total);
        if (!dest) {
            VarnolaEvent::Release(e);
            return;
        }
    }
    if (size1) std::memcpy(dest, bytes1, static_cast<size_t>(size1));
    if (size2) std::memcpy(dest + size1, bytes2, static_cast<size_t>(size2));
    AddEvent(e);
}

void ug_base::SendPinData(uint32_t time, UPlug* output, int size, const void* bytes) noexcept
{
    // The event is typed by the receiving pin, so a MIDI input gets a MIDI event and other inputs
    // a pin value. The bytes themselves are passed on unconverted.
    for (Connector* c : output->connectors)
        c->to->owner->QueuePinEvent(time, c->to->index, c->to->datatype, bytes, size);
}

void ug_base::TransmitPinState(int pin, uint32_t time, int state) noexcept
{
    if (UPlug* plug = PlugAt(pin)) plug->TransmitState(time, state);
}

void ug_base::SendPlugValue(uint32_t time, UPlug* output) noexcept
{
    if (!output || !output->value_ptr) return;
    switch (output->datatype) {
    case DT_ENUM: {
        // An enum is 16 bits wide in its pin but travels as four bytes, which SetPinValueFromEvent
        // narrows again. A bool is likewise widened, to 0 or 1.
        const int32_t v = *output->ValueAs<int16_t>();
        SendPinData(time, output, 4, &v);
        break;
    }
    case DT_TEXT: {
        const auto* s = output->ValueAs<std::u16string>();
        // The size is in bytes and leaves out any terminator: three characters make 6 bytes, which
        // the receiver halves again.
        SendPinData(time, output, static_cast<int>(s->size() * 2), s->data());
        break;
    }
    case DT_DOUBLE:
        SendPinData(time, output, 8, output->value_ptr);
        break;
    case DT_BOOL: {
        const int32_t v = *output->ValueAs<uint8_t>() ? 1 : 0;
        SendPinData(time, output, 4, &v);
        break;
    }
    case DT_FLOAT:
    case DT_INT:
        SendPinData(time, output, 4, output->value_ptr);
        break;
    case DT_BLOB: {
        const auto* b = output->ValueAs<MpBlob>();
        SendPinData(time, output, b->GetSize(), b->GetData());
        break;
    }
    default:
        break;
    }
}

void ug_base::SendPendingOutputs()
{
    for (UPlug* p : plugs) {
        if (!p->IsOutput() || !(p->flags & PF_VALUE_PENDING)) continue;
        // For an audio output the stream state is announced instead of a value. Clearing the flag
        // afterwards keeps the next call from sending the same output again.
        if (p->datatype == DT_FSAMPLE)
            p->TransmitState(sample_clock, ST_STATIC);
        else
            SendPlugValue(sample_clock, p);
        p->flags &= ~PF_VALUE_PENDING;
    }
}

void ug_base::ScheduleCall(uint32_t time, ScheduledCall function)
{
    AddEvent(NewEvent(time, UET_RUN_FUNCTION, 0, 0, reinterpret_cast<intptr_t>(function)));
}

void ug_base::CancelScheduledCalls(ScheduledCall function) noexcept
{
    DropEvents(UET_RUN_FUNCTION, reinterpret_cast<intptr_t>(function));
}

void ug_base::SetPinValueFromEvent(const VarnolaEvent* e)
{
    UPlug* plug = PlugAt(e->parm1);
    if (!plug || !plug->value_ptr) return;
    const int size = std::max(e->parm2, 0);
    const uint8_t* bytes = e->Data();
    if (size > 4 && !bytes) return;
    // Reads at most four bytes into a zeroed integer, so missing bytes count as zero and an empty
    // payload gives 0.
    auto read32 = [&] {
        int32_t v = 0;
        std::memcpy(&v, bytes, static_cast<size_t>(std::min(size, 4)));
        return v;
    };
    switch (plug->datatype) {
    case DT_ENUM:
        *plug->ValueAs<int16_t>() = static_cast<int16_t>(read32());
        break;
    case DT_TEXT: {
        // Into the pin's own string: a text that fits its capacity allocates
        // nothing on the audio thread.
        std::u16string& text = *plug->ValueAs<std::u16string>();
        // An odd last byte is dropped: 7 bytes give 3 characters.
        text.resize(static_cast<size_t>(size / 2));
        if (!text.empty()) std::memcpy(text.data(), bytes, text.size() * 2);
        break;
    }
    case DT_DOUBLE:
        if (size >= 8) std::memcpy(plug->value_ptr, bytes, 8);
        break;
    case DT_BOOL:
        *plug->ValueAs<uint8_t>() = read32() != 0;
        break;
    case DT_FLOAT:
    case DT_INT: {
        const int32_t v = read32();
        std::memcpy(plug->value_ptr, &v, 4);
        break;
    }
    case DT_BLOB:
        plug->ValueAs<MpBlob>()->Assign(size, bytes);
        break;
    default:
        break;
    }
}

void ug_base::ShowMessage(std::u16string_view text, int type)
{
    ShowMessage({text}, type);
}

void ug_base::ShowMessage(std::initializer_list<std::u16string_view> parts, int type)
{
    // The module name and the separator take two of the eight places, so six parts fit and further
    // ones are left out.
    constexpr size_t kMaxParts = 8;
    if (message_name_.empty()) message_name_ = GetModuleName();
    std::array<std::u16string_view, kMaxParts> all{message_name_, u" : "};
    size_t count = 2;
    for (std::u16string_view part : parts)
        if (count < kMaxParts) all[count++] = part;
    AudioMaster()->SendMessageBox(std::span(all.data(), count), type);
}

void ug_base::PostUiNotify(int code, int value)
{
    AudioMaster()->PostUiNotify(this, code, value);
}

// ---------------------------------------------------------------- process functions

void ug_base::ProcessNothing(int /*offset*/, int /*count*/) noexcept {}

// Meant to be run as a process function. A queued event, however far ahead, keeps the module on
// the run list, and the idle test prevents a second removal. SleepIfNoEvents does the same without
// asking CanSleep.
void ug_base::TrySleep(int /*offset*/, int /*count*/) noexcept
{
    if (CanSleep() && !HasEvents() && !idle) {
        AudioMaster()->RemoveFromRunList(this);
        idle = 1;
    }
}

void ug_base::SleepIfNoEvents(int /*offset*/, int /*count*/) noexcept
{
    if (!HasEvents() && !idle) {
        AudioMaster()->RemoveFromRunList(this);
        idle = 1;
    }
}

void ug_base::ResetStaticCount()
{
    static_count = GetBlockSize();
}

// ---------------------------------------------------------------- queries

void ug_base::SetPolyphonic(bool on) noexcept
{
    if (on)
        flags |= UGF_POLYPHONIC;
    else
        flags &= ~static_cast<uint32_t>(UGF_POLYPHONIC);
}

VnAudioMaster* ug_base::AudioMaster() const noexcept
{
    return static_cast<VnAudioMaster*>(audio_master);
}

float ug_base::GetSampleRate() const noexcept
{
    return audio_master ? AudioMaster()->GetSampleRate() : 44100.0f;
}

int ug_base::GetBlockPosition() const noexcept
{
    // The clock moves on with the pieces that ProcessAroundEvents runs: in a sub-block that starts
    // at 1000 and is cut at 1010, the second piece sees position 10.
    return audio_master ? static_cast<int>(sample_clock - AudioMaster()->SubBlockStart()) : 0;
}

int ug_base::GetBlockSize() const noexcept
{
    return audio_master ? AudioMaster()->GetBlockSize() : 0;
}

ug_base* ug_base::GetFirstDownstreamModule() const
{
    for (auto it = plugs.rbegin(); it != plugs.rend(); ++it)
        if ((*it)->IsOutput() && (*it)->HasConnectors()) return (*it)->connectors.front()->to->owner;
    return nullptr;
}

void ug_base::GetSharedLookup(const CString& name, std::shared_ptr<ULookup>& table, int size_tag, int entry_count)
{
    table = AudioMaster()->GetHost()->GetLookupTables().FindOrCreate(name, size_tag, entry_count);
}

void ug_base::GetSharedIntegerLookup(const CString& name, std::shared_ptr<ULookup_Integer>& table, int size_tag,
                                     int entry_count)
{
    table = AudioMaster()->GetHost()->GetLookupTables().FindOrCreateInteger(name, size_tag, entry_count);
}

std::shared_ptr<ULookup> ug_base::GetInterpolationTable()
{
    return ::GetInterpolationTable(AudioMaster()->GetHost()->GetLookupTables());
}

// ---------------------------------------------------------------- document twin

void ug_base::RequestGuiRefresh()
{
    if (!document_object || !document_object->RequestRefresh()) return;
    EngineHost* host = AudioMaster() ? AudioMaster()->GetHost() : nullptr;
    if (!host) return;
    my_msg_que_output_stream s(host->GetDspToGuiQueue(), handle, "refr");
    s << int32_t{0};
    s.Send();
}

std::u16string ug_base::GetModuleName() const
{
    if (document_object) return document_object->GetTitle().str();
    std::u16string name;
    if (const char* n = GetClassName())
        for (; *n; ++n) name.push_back(static_cast<char16_t>(*n));
    return name;
}
