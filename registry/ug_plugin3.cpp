/*
 * Runs a module instance as an engine processing object, and answers the calls the instance makes
 * back to the engine. The wrapper hands over audio buffers before the instance opens, then passes
 * each block's due events and sample count to its process method. The nested Host works on the
 * wrapper through owner_: it turns pin ids back into plugs, and block-relative times into engine
 * clock times. Three pieces of state steer both sides: setup_depth_ marks set-up work and decides
 * which host calls are allowed, failed_ stops further processing calls after an exception, and
 * buffer_offset_ remembers where the instance's buffers currently start. Calls into the instance
 * are wrapped in try blocks, so its exceptions end here.
 */
#include "registry/ug_plugin3.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "engine/EngineHost.h"
#include "engine/EventPool.h"
#include "engine/FourCharCode.h"
#include "engine/LookupTable.h"
#include "engine/LookupTableRegistry.h"
#include "engine/SampleClock.h"
#include "engine/UPlug.h"
#include "engine/VnAudioMaster.h"
#include "engine/interThreadQue.h"
#include "engine/my_input_stream.h"
#include "engine/my_msg_que_output_stream.h"
#include "platform/mfc/CFile.h"
#include "platform/win/MessageBox.h"
#include "registry/ModuleLibraryReport.h"
#include "registry/Module_Info3.h"
#include "registry/PluginText.h"
#include "registry/ProtectedFile.h"

// The instance sees the engine's events as they are.
static_assert(offsetof(VarnolaEvent, time_stamp) == offsetof(vnmp::MpEvent, time) &&
              offsetof(VarnolaEvent, event_type) == offsetof(vnmp::MpEvent, type) &&
              offsetof(VarnolaEvent, parm1) == offsetof(vnmp::MpEvent, parm1) &&
              offsetof(VarnolaEvent, parm2) == offsetof(vnmp::MpEvent, parm2) &&
              offsetof(VarnolaEvent, parm3) == offsetof(vnmp::MpEvent, parm3) &&
              offsetof(VarnolaEvent, parm4) == offsetof(vnmp::MpEvent, parm4) &&
              offsetof(VarnolaEvent, extra) == offsetof(vnmp::MpEvent, extra) &&
              offsetof(VarnolaEvent, next) == offsetof(vnmp::MpEvent, next));
// Process passes event types through untranslated, so the codes listed here must keep equal
// numbers on both sides.
static_assert(int{UET_EVENT_SETPIN} == int{vnmp::MP_EVENT_PIN_SET} && int{UET_EVENT_MIDI} == int{vnmp::MP_EVENT_MIDI} &&
              int{UET_EVENT_STREAMING_START} == int{vnmp::MP_EVENT_PIN_STREAMING_START} &&
              int{UET_EVENT_STREAMING_STOP} == int{vnmp::MP_EVENT_PIN_STREAMING_STOP});

namespace {

// Largest byte blocks an instance may hand over in one call.
constexpr int32_t kMaxPinBytes = EventPool::kDataSizes.back();
// 1,048,576 bytes. The limit also keeps size + 8 in SendMessageToGui far from integer overflow.
constexpr int32_t kMaxMessageBytes = 1 << 20;
// 16,777,216 floats, which is 64 MiB with four-byte floats.
constexpr int32_t kMaxTableFloats = 1 << 24;
// The GUI-to-audio queue holds no larger message.
constexpr size_t kGuiDataCapacity = 32768;

// Gives the extension without its dot, in lower case: "Kits/Drum.WAV" gives "wav". A dot that lies
// before the last separator belongs to a folder, so "a.b/file" gives an empty text, as does a name
// without a dot.
CString LowerExtension(std::u16string_view name)
{
    const auto separator = name.find_last_of(u"/\\");
    const auto dot = name.find_last_of(u'.');
    if (dot == std::u16string_view::npos || (separator != std::u16string_view::npos && dot < separator))
        return CString();
    CString extension(std::u16string(name.substr(dot + 1)));
    extension.MakeLower();
    return extension;
}

int32_t CopyText(std::u16string_view text, int32_t max_chars, char16_t* out) noexcept
{
    // The count is tested before the cast below, because a negative one would become a huge
    // size_t.
    if (!out || max_chars <= 0) return vnmp::MP_FAIL;
    plugin_text::CopyWide(text, out, static_cast<size_t>(max_chars));
    return vnmp::MP_OK;
}

}  // namespace

// ---------------------------------------------------------------- life

ug_plugin3::ug_plugin3(Module_Info3* type) : type_(type) {}

// With a null type the wrapper has no pin descriptions, so CheckPin refuses each pin, and Clone
// produces another empty wrapper.
ug_base* ug_plugin3::CreateUgPlugin3()
{
    return new ug_plugin3(nullptr);
}

ug_plugin3::~ug_plugin3()
{
    if (!plugin_) return;
    // Host calls the instance makes while it is released count as set-up calls, so a Sleep
    // request, for example, is accepted without effect. The catch below is needed because an
    // exception leaving a destructor ends the program.
    ++setup_depth_;
    try {
        plugin_->Release();
    } catch (...) {}
    plugin_ = nullptr;
}

ug_base* ug_plugin3::Clone()
{
    ug_base* copy = type_ ? type_->CreateDspObject() : nullptr;
    // A library that refuses a voice copy gives a silent one.
    if (!copy) copy = new ug_plugin3(type_);
    SetupClone(copy);
    return copy;
}

// Gives each non-audio plug that still has no value storage after the base set-up a buffer of its
// own. Audio plugs are left out; their sample pointers reach the instance through SetBuffers.
void ug_plugin3::SetupPlugs()
{
    ug_base::SetupPlugs();
    for (auto it = plugs.rbegin(); it != plugs.rend(); ++it)
        if ((*it)->datatype != DT_FSAMPLE && !(*it)->value_ptr) (*it)->CreateBuffer();
}

void ug_plugin3::Fail(const char* what) noexcept
{
    if (failed_) return;
    // Set before the message is built, so the instance stays stopped even if building the text
    // throws, and a second failure returns above without another message.
    failed_ = true;
    try {
        std::u16string part;
        // Widening char by char is correct for plain ASCII, which is what the callers here pass.
        for (const char* c = what; *c; ++c) part.push_back(static_cast<char16_t>(*c));
        // A running module reports through ShowMessage. During set-up, or without an audio master,
        // the problem goes to the library report under the type's id; with no type either, nothing
        // is told.
        if (audio_master && !InSetup())
            ShowMessage({u"the module library stopped with an error in ", part, u"; the module is no longer run."});
        else if (type_)
            ReportModuleLibraryProblem(type_->GetId() + CString(u": the module library stopped with an error in ") +
                                       CString(part) + CString(u"; the module is no longer run."));
    } catch (...) {}
}

void ug_plugin3::SetBuffers(int offset) noexcept
{
    // Recorded even when there is no usable instance, so that Process sees the offset as handled
    // and does not come back here for the same value.
    buffer_offset_ = offset;
    if (!plugin_ || failed_) return;
    for (UPlug* plug : plugs) {
        if (plug->datatype != DT_FSAMPLE) continue;
        float* samples = plug->GetSamplePointer();
        try {
            // A plug without samples is passed as null; adding the offset to a null pointer would
            // give the instance a bad address that looks valid.
            plugin_->SetBuffer(plug->plug_id, samples ? samples + offset : nullptr);
        } catch (...) {
            Fail("its set-buffer method");
            return;
        }
    }
}

void ug_plugin3::Open()
{
    // Lets the instance use the host calls that are limited to set-up, such as
    // AllocateSharedMemory and ResolveFilename, from within its own open method.
    ++setup_depth_;
    ug_base::Open();
    // Voice copies need no storage: HandleMessage reads into the buffer of the wrapper that got
    // the message and shares it with the copies.
    if (clone_source == this) gui_data_.reserve(kGuiDataCapacity);
    if (audio_master) {
        try {
            // Fetched once here, so GetHostVendorString can answer from the stored text without
            // asking the engine host.
            if (EngineHost* host = AudioMaster()->GetHost()) vendor_ = host->GetVendorText().str();
        } catch (...) {
            vendor_.clear();
        }
    }
    // Comes after the base open and before the instance's own, so the instance already has its
    // buffers when its open method runs.
    SetBuffers(0);
    if (plugin_ && !failed_) {
        try {
            plugin_->Open();
        } catch (...) {
            Fail("its open method");
        }
    }
    --setup_depth_;
}

// Compares a pin the instance declares with the type's description of it. Returns 0 when id,
// direction and datatype all agree; otherwise it shows a message box and returns -1. A wrapper
// without a type fails for any pin.
int ug_plugin3::CheckPin(int pin_id, int direction, int datatype)
{
    const InterfaceObject* pin = type_ ? type_->FindPin(pin_id) : nullptr;
    if (pin && pin->Direction() == direction && pin->Datatype() == datatype) return 0;
    CString text;
    text.Format(u"SDK3 Module '%s'. pin %d : XML file don't match InitPin()",
                type_ ? type_->GetName().GetString() : u"", pin_id);
    vn::win::ShowMessageBox(text.view(), u"", vn::win::MB_OK | vn::win::MB_ICONERROR);
    return -1;
}

// ---------------------------------------------------------------- processing

void ug_plugin3::Process(int offset, int count) noexcept
{
    const uint32_t start = sample_clock;
    // The block covers start up to but not including end. With start 1000 and count 64, an event
    // at 1063 belongs to this block and one at 1064 stays queued for the next.
    const uint32_t end = start + static_cast<uint32_t>(count);
    // The chain the instance sees runs through next; the engine's own walk
    // runs through the list links, which the instance cannot reach.
    VarnolaEvent* first = nullptr;
    VarnolaEvent* last = nullptr;
    while (VarnolaEvent* head = HeadEvent()) {
        if (!ClockBefore(head->time_stamp, end)) break;
        // From here the event belongs to this function, which must release it: at once if it is
        // not forwarded, otherwise after the instance has run.
        RemoveHead();
        bool forward = true;
        switch (head->event_type) {
        case UET_SUSPEND:
        case UET_UI_NOTIFY:
        case UET_DEACTIVATE_VOICE:
            // The engine acts on these and the instance receives them too, since forward stays
            // true.
            ug_base::HandleEvent(head);
            break;
        case UET_RUN_FUNCTION:
        case UET_OPEN_MARKER:
            // The engine's own.
            ug_base::HandleEvent(head);
            forward = false;
            break;
        case UET_EVENT_SETPIN:
        case UET_EVENT_STREAMING_START:
        case UET_EVENT_STREAMING_STOP:
        case UET_EVENT_MIDI:
            // The instance knows its pins by id.
            if (const UPlug* plug = PlugAt(head->parm1))
                head->parm1 = plug->plug_id;
            else
                forward = false;
            break;
        default:
            break;
        }
        // Reached by the engine's own events and by pin events whose index matches no plug.
        if (!forward) {
            VarnolaEvent::Release(head);
            continue;
        }
        // Converts to a position within the block: with start 1000, an event at 1010 becomes 10,
        // and a late one at 990 becomes 0. This must follow the HandleEvent calls above, which get
        // the engine's clock time.
        head->time_stamp = static_cast<uint32_t>(std::max(ClockDistance(head->time_stamp, start), 0));
        head->next = nullptr;
        head->list.next = nullptr;
        if (last) {
            last->next = head;
            last->list.next = head;
        } else {
            first = head;
        }
        last = head;
    }
    // Buffer pointers are sent again just when the offset moved, and before the process call that
    // uses them.
    if (offset != buffer_offset_) SetBuffers(offset);
    if (plugin_ && !failed_) {
        try {
            plugin_->Process(count, reinterpret_cast<const vnmp::MpEvent*>(first));
        } catch (...) {
            Fail("its process method");
        }
    }
    // Moved on after the instance has run, because SetPinStreaming adds the instance's relative
    // times to sample_clock and needs it to be the block's start. It advances for a failed or
    // absent instance too.
    sample_clock = end;
    // Walks the list links, so changes the instance may have made to next cannot lose an event.
    // Both links are cleared before the event is released.
    while (first) {
        VarnolaEvent* next = first->list.next;
        first->next = nullptr;
        first->list.next = nullptr;
        VarnolaEvent::Release(first);
        first = next;
    }
}

void ug_plugin3::DeliverGuiData(int32_t id, int32_t count, const uint8_t* bytes) noexcept
{
    if (!plugin_ || failed_) return;
    try {
        plugin_->ReceiveMessageFromGui(id, count, bytes);
    } catch (...) {
        Fail("its GUI-message method");
    }
}

void ug_plugin3::HandleMessage(int id, my_input_stream& stream)
{
    ug_base::HandleMessage(id, stream);
    if (id != MakeFourCC("sdk")) return;
    int32_t data_id = 0, count = 0;
    stream >> data_id >> count;
    // The count comes from the message itself, so it is checked against the bytes that remain
    // before anything is sized by it.
    if (stream.Failed() || count < 0 || count > stream.Remaining()) return;
    // Into the storage made at open: a message larger than it is refused.
    if (static_cast<size_t>(count) > gui_data_.capacity()) return;
    // Stays within the reserved capacity, so this resize does not allocate.
    gui_data_.resize(static_cast<size_t>(count));
    if (count > 0 && !stream.Read(gui_data_.data(), count)) return;
    for (ug_base* copy = this; copy; copy = copy->next_clone) {
        auto* wrapper = dynamic_cast<ug_plugin3*>(copy);
        if (!wrapper) continue;
        // An idle copy is woken before delivery so that it can run and act on the data; a
        // suspended one still gets the data but is not woken.
        if (wrapper->idle && !(wrapper->flags & UGF_SUSPENDED)) wrapper->Wake();
        wrapper->DeliverGuiData(data_id, count, gui_data_.data());
    }
}

// ---------------------------------------------------------------- host interface

int32_t ug_plugin3::Host::QueryInterface(const vnmp::MpGuid* iid, void** object)
{
    if (!object) return vnmp::MP_FAIL;
    if (iid && (vnmp::GuidsEqual(*iid, vnmp::IID_IMpUnknown) || vnmp::GuidsEqual(*iid, vnmp::IID_IMpHost))) {
        *object = static_cast<vnmp::IMpHost*>(this);
        // The caller receives a reference of its own and has to release it.
        AddRef();
        return vnmp::MP_OK;
    }
    *object = nullptr;
    return vnmp::MP_NOSUPPORT;
}

int32_t ug_plugin3::Host::SetPin(int32_t time, int32_t pin_id, int32_t size, const void* bytes)
{
    UPlug* plug = owner_.GetPlugById(pin_id);
    // Audio outputs are refused because their samples travel through the buffers given by
    // SetBuffers, not as pin data.
    if (!plug || !plug->IsOutput() || plug->datatype == DT_FSAMPLE || !owner_.audio_master) return vnmp::MP_FAIL;
    if (size < 0 || size > kMaxPinBytes || (size > 0 && !bytes)) return vnmp::MP_FAIL;
    // Turns the relative time into an engine clock time. With a sub-block start of 1000, a buffer
    // offset of 32 and time 5, the value is stamped 1037; a negative time counts as 0.
    const uint32_t clock = owner_.AudioMaster()->SubBlockStart() + static_cast<uint32_t>(owner_.buffer_offset_) +
                           static_cast<uint32_t>(std::max(time, 0));
    owner_.SendPinData(clock, plug, size, bytes);
    return vnmp::MP_OK;
}

int32_t ug_plugin3::Host::SetPinStreaming(int32_t time, int32_t pin_id, int32_t streaming)
{
    UPlug* plug = owner_.GetPlugById(pin_id);
    if (!plug || !plug->IsOutput()) return vnmp::MP_FAIL;
    plug->TransmitState(owner_.sample_clock + static_cast<uint32_t>(std::max(time, 0)), streaming ? ST_RUN : ST_STATIC);
    return vnmp::MP_OK;
}

int32_t ug_plugin3::Host::Sleep()
{
    // During set-up the request is ignored but still answered with success.
    if (owner_.audio_master && !owner_.InSetup()) owner_.SleepIfNoEvents(0, 0);
    return vnmp::MP_OK;
}

int32_t ug_plugin3::Host::SendMessageToGui(int32_t id, int32_t size, const void* bytes)
{
    if (size < 0 || size > kMaxMessageBytes || (size > 0 && !bytes) || !owner_.audio_master) return vnmp::MP_FAIL;
    EngineHost* host = owner_.AudioMaster()->GetHost();
    if (!host) return vnmp::MP_FAIL;
    try {
        my_msg_que_output_stream s(host->GetDspToGuiQueue(), owner_.handle, "sdk");
        // The length covers the two four-byte fields that follow, id and size, plus the data: 12
        // data bytes give 20. HandleMessage reads the same id, count, bytes order in the other
        // direction.
        s << static_cast<int32_t>(size + 8) << id << size;
        if (size > 0) s.Write(bytes, size);
        s.Send();
    } catch (...) {
        return vnmp::MP_FAIL;
    }
    return vnmp::MP_OK;
}

int32_t ug_plugin3::Host::GetBlockSize(int32_t* size)
{
    if (!size) return vnmp::MP_FAIL;
    *size = owner_.ug_base::GetBlockSize();
    return vnmp::MP_OK;
}

int32_t ug_plugin3::Host::GetSampleRate(float* rate)
{
    if (!rate) return vnmp::MP_FAIL;
    *rate = owner_.ug_base::GetSampleRate();
    return vnmp::MP_OK;
}

int32_t ug_plugin3::Host::GetHandle(int32_t* handle)
{
    if (!handle) return vnmp::MP_FAIL;
    *handle = owner_.handle;
    return vnmp::MP_OK;
}

int32_t ug_plugin3::Host::GetHostId(int32_t max_chars, char16_t* text)
{
    return CopyText(vnmp::kHostName, max_chars, text);
}

int32_t ug_plugin3::Host::GetHostVersion(int32_t* version)
{
    if (!version) return vnmp::MP_FAIL;
    *version = vnmp::kHostVersion;
    return vnmp::MP_OK;
}

int32_t ug_plugin3::Host::GetHostVendorString(int32_t max_chars, char16_t* text)
{
    return CopyText(owner_.vendor_, max_chars, text);
}

int32_t ug_plugin3::Host::QueryAfterVendorString(int32_t* answer)
{
    if (!answer) return vnmp::MP_FAIL;
    *answer = 0;
    return vnmp::MP_OK;
}

int32_t ug_plugin3::Host::IsPolyphonic(int32_t* polyphonic)
{
    if (!polyphonic) return vnmp::MP_FAIL;
    *polyphonic = (owner_.flags & UGF_POLYPHONIC) ? 1 : 0;
    return vnmp::MP_OK;
}

int32_t ug_plugin3::Host::QueryAfterPolyphony(int32_t* answer)
{
    if (!answer) return vnmp::MP_FAIL;
    *answer = 0;
    return vnmp::MP_OK;
}

int32_t ug_plugin3::Host::AllocateSharedMemory(const char16_t* name, void** data, float sample_rate, int32_t size,
                                               int32_t* needs_filling)
{
    // Cleared before any check, so a refused call leaves a null pointer and no request to fill.
    if (data) *data = nullptr;
    if (needs_filling) *needs_filling = 0;
    // The registry of tables is the GUI thread's: tables are made while the
    // engine is built.
    if (!name || !data || !needs_filling || size < 0 || size > kMaxTableFloats || !owner_.InSetup() ||
        !owner_.audio_master)
        return vnmp::MP_FAIL;
    try {
        EngineHost* host = owner_.AudioMaster()->GetHost();
        if (!host) return vnmp::MP_FAIL;
        // The rate is part of the table's key as a whole number, so 44100.7 becomes 44100.
        // Clamping keeps the cast within int range, and infinities or NaN, which cannot be cast,
        // become 0.
        const int rate_tag =
            std::isfinite(sample_rate) ? static_cast<int>(std::clamp(sample_rate, -2.0e9f, 2.0e9f)) : 0;
        // A table of another size counts as not filled: an instance is never
        // handed fewer floats than it asked for.
        std::shared_ptr<ULookup> table =
            host->GetLookupTables().FindOrCreate(CString(std::u16string(plugin_text::ReadWide(name))), rate_tag, size);
        if (!table) return vnmp::MP_FAIL;
        // The first to ask for a table sizes it and is told to fill it; later callers with the
        // same name, rate and size get the same data with needs_filling at 0.
        if (!table->initialised) {
            table->SetSize(size);
            table->initialised = true;
            *needs_filling = 1;
        }
        // The wrapper shares ownership, so the pointer given out stays valid while the wrapper
        // holds the table.
        owner_.tables_.push_back(table);
        *data = table->Data();
        return vnmp::MP_OK;
    } catch (...) {
        *data = nullptr;
        *needs_filling = 0;
        return vnmp::MP_FAIL;
    }
}

int32_t ug_plugin3::Host::ResolveFilename(const char16_t* name, int32_t max_chars, char16_t* text)
{
    if (!text || max_chars <= 0) return vnmp::MP_FAIL;
    // Leaves an empty text for each refusal below.
    text[0] = u'\0';
    if (!name || !owner_.InSetup() || !owner_.audio_master) return vnmp::MP_FAIL;
    try {
        EngineHost* host = owner_.AudioMaster()->GetHost();
        if (!host) return vnmp::MP_FAIL;
        const std::u16string n(plugin_text::ReadWide(name));
        // The extension goes along with the name as a separate argument, in lower case, so "A.WAV"
        // and "A.wav" pass the same one.
        const CString full = host->ResolveFilename(CString(n), LowerExtension(n));
        return CopyText(full.view(), max_chars, text);
    } catch (...) {
        text[0] = u'\0';
        return vnmp::MP_FAIL;
    }
}

int32_t ug_plugin3::Host::OpenProtectedFile(const char16_t* name, vnmp::IProtectedFile** file)
{
    if (!file) return vnmp::MP_FAIL;
    *file = nullptr;
    // Files are opened while the engine is built, never on the audio thread.
    if (!name || !owner_.InSetup() || !owner_.audio_master) return vnmp::MP_FAIL;
    try {
        EngineHost* host = owner_.AudioMaster()->GetHost();
        if (!host) return vnmp::MP_FAIL;
        // The opened file is moved into the ProtectedFile handed to the instance, so the wrapper
        // keeps no hold on it. A null result is reported as failure, with the caller's pointer
        // still null.
        std::unique_ptr<CFile> opened = host->OpenReadFile(CString(std::u16string(plugin_text::ReadWide(name))), {});
        if (!opened) return vnmp::MP_FAIL;
        *file = new ProtectedFile(std::move(opened));
        return vnmp::MP_OK;
    } catch (...) {
        return vnmp::MP_FAIL;
    }
}
