/*
 * Gives a module's pin its storage, its wires and its initial value. CreateBuffer points value_ptr
 * at the place where the value lives; the sample accessors and ParseValue go through that pointer
 * and do nothing useful while it is null. Text set on an input travels to the output that feeds
 * it, and a private output is made on the container's side when there is none. A Connector sits in
 * the lists of both its plugs, so DisconnectAll and Bypass take it out of both before deleting it.
 * TransmitState turns stream state changes into events for the receiving modules.
 */
#include "engine/UPlug.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "engine/USampBlock.h"
#include "engine/VnAudioMaster.h"
#include "engine/midi_output.h"
#include "engine/ug_base.h"
#include "engine/ug_container.h"

namespace {

int FlagsFromDescription(int d) noexcept
{
    int f = 0;
    if (!(d & IO_LINEAR_INPUT)) f |= PF_NON_LINEAR;
    if (d & IO_GROWING_INPUT) f |= PF_GROWING;
    if (d & (IO_PATCH_STORE | IO_DSP_AND_UI)) f |= PF_STORED;
    if (d & IO_HOST_CONNECT) f |= PF_HOST_CONTROL;
    return f;
}

// Locale-independent number parsing of UTF-16 text; bad text gives 0.
std::string Narrow(std::u16string_view text)
{
    std::string s;
    s.reserve(text.size());
    // A non-ASCII character becomes '?', which ends the number there instead of being misread as a
    // digit.
    for (char16_t c : text) s.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    const auto first = s.find_first_not_of(" \t");
    return first == std::string::npos ? std::string() : s.substr(first);
}

// The leading number of the text (an optional '+' first); 0 when none.
template <class T>
T ParseLeading(std::u16string_view text)
{
    const std::string s = Narrow(text);
    const char* b = s.data();
    const char* e = b + s.size();
    if (b != e && *b == '+') ++b;
    // from_chars leaves v untouched when there is no number or it does not fit T, so the zero set
    // here is the answer for both; "12abc" gives 12.
    T v{};
    std::from_chars(b, e, v);
    return v;
}

int32_t ParseInt(std::u16string_view text)
{
    // Parsing in 64 bits first lets a too large value saturate: "3000000000" gives 2147483647,
    // where a 32-bit parse would give 0.
    return static_cast<int32_t>(std::clamp<int64_t>(ParseLeading<int64_t>(text), INT32_MIN, INT32_MAX));
}

double ParseNumber(std::u16string_view text)
{
    return ParseLeading<double>(text);
}

}  // namespace

UPlug::UPlug(ug_base* o, const PinDescription& d)
    : owner(o),
      value_ptr(d.variable),
      buffer_slot(d.buffer_slot),
      direction(d.direction),
      datatype(d.datatype),
      flags(FlagsFromDescription(d.flags)),
      plug_id(d.plug_id)
{
    // A pin that the panel side writes is an input on the processing side.
    if (d.flags & IO_DSP_AND_UI) direction = direction == DR_OUT ? DR_IN : DR_OUT;
}

UPlug::UPlug(ug_base* o, int dir, int type) : owner(o), direction(dir), datatype(type) {}

// A clone starts without storage, module variable or wires. The ownership flag is masked out
// because the clone has allocated nothing yet; with it set, CreateBuffer would skip an audio
// output's block.
UPlug::UPlug(ug_base* o, const UPlug& c)
    : owner(o), direction(c.direction), datatype(c.datatype), flags(c.flags & ~PF_OWNS_STORAGE), plug_id(c.plug_id)
{}

UPlug::~UPlug()
{
    DisconnectAll();
    FreeStorage();
}

// Must mirror CreateBuffer: datatype and, for MIDI, direction select the type to delete, so
// neither may change while the plug owns storage.
void UPlug::FreeStorage() noexcept
{
    if (!(flags & PF_OWNS_STORAGE)) return;
    switch (datatype) {
    case DT_FSAMPLE:
        delete storage_.source_block;
        break;
    case DT_TEXT:
        delete static_cast<std::u16string*>(storage_.owned);
        break;
    case DT_MIDI:
        if (direction == DR_OUT)
            delete static_cast<midi_output*>(storage_.owned);
        else
            delete static_cast<uint8_t*>(storage_.owned);
        break;
    case DT_DOUBLE:
        delete static_cast<double*>(storage_.owned);
        break;
    case DT_BLOB:
        delete static_cast<MpBlob*>(storage_.owned);
        break;
    default:
        break;
    }
    storage_.owned = nullptr;
    flags &= ~PF_OWNS_STORAGE;
}

void UPlug::CreateBuffer()
{
    if (datatype == DT_FSAMPLE) {
        if (direction == DR_OUT) {
            if (flags & PF_OWNS_STORAGE) return;
            storage_.source_block = new USampBlock(owner->GetBlockSize());
            flags |= PF_OWNS_STORAGE;
            value_ptr = storage_.source_block;
        } else {
            // An audio input owns no samples. value_ptr leads to the slot that holds the connected
            // output's block, one indirection more than on an output; GetSampleBlock undoes it.
            value_ptr = &storage_.source_block;
        }
        return;
    }
    // A module variable takes precedence over own storage. The test also makes a second call
    // harmless, since value_ptr is set by then.
    if (value_ptr) return;
    switch (datatype) {
    case DT_ENUM:
    case DT_BOOL:
    case DT_FLOAT:
    case DT_INT:
        // These types fit into the union itself, so nothing is allocated and PF_OWNS_STORAGE stays
        // clear.
        value_ptr = &storage_;
        return;
    case DT_TEXT:
        storage_.owned = new std::u16string();
        break;
    case DT_MIDI:
        if (direction == DR_OUT)
            storage_.owned = new midi_output();
        else
            storage_.owned = new uint8_t(0);
        break;
    case DT_DOUBLE:
        storage_.owned = new double(0.0);
        break;
    case DT_BLOB:
        storage_.owned = new MpBlob();
        break;
    default:
        return;
    }
    flags |= PF_OWNS_STORAGE;
    value_ptr = storage_.owned;
}

USampBlock* UPlug::GetSampleBlock() const noexcept
{
    if (datatype != DT_FSAMPLE || !value_ptr) return nullptr;
    if (direction == DR_OUT) return static_cast<USampBlock*>(value_ptr);
    return *static_cast<USampBlock* const*>(value_ptr);
}

float* UPlug::GetSamplePointer() const noexcept
{
    USampBlock* b = GetSampleBlock();
    return b ? b->GetBlock() : nullptr;
}

float UPlug::GetSampleValue() const noexcept
{
    const float* s = GetSamplePointer();
    if (!s) return 0.0f;
    // The position is held inside the block. Even a block size of 0 gives index 0, which exists
    // because USampBlock allocates 8 extra floats.
    const int pos = std::clamp(owner->GetBlockPosition(), 0, std::max(owner->GetBlockSize() - 1, 0));
    return s[pos];
}

bool UPlug::IsConnected() const noexcept
{
    if (connectors.empty()) return false;
    if (direction == DR_OUT) return true;
    // An input whose first source belongs to an IO module counts as unconnected;
    // AttachPrivateSource can put such a source there merely to carry a fixed value.
    return !(connectors.front()->from->owner->flags & UGF_IO_MODULE);
}

void UPlug::RemoveConnector(Connector* c)
{
    auto it = std::find(connectors.begin(), connectors.end(), c);
    if (it != connectors.end()) connectors.erase(it);
}

void UPlug::DisconnectAll()
{
    while (!connectors.empty()) {
        Connector* c = connectors.back();
        connectors.pop_back();
        UPlug* other = c->from == this ? c->to : c->from;
        if (other && other != this) other->RemoveConnector(c);
        // Without a wire the input must not keep pointing at the former source's samples; with the
        // slot null, GetSampleValue answers 0.
        if (direction == DR_IN && datatype == DT_FSAMPLE && value_ptr == &storage_.source_block)
            storage_.source_block = nullptr;
        delete c;
    }
}

void UPlug::TransmitState(uint32_t time, int state)
{
    // A repeated run or stop tells the receivers nothing new, but a repeated static may announce
    // another constant and goes on to the next test.
    if (state == stream_state && state != ST_STATIC) return;
    // After static at 100, a second static at 100 is dropped and one at 164 is sent. If a run came
    // in between, static at 100 is sent again, because the state is then ST_RUN.
    if (state == ST_STATIC && time == static_time && stream_state < ST_RUN) return;
    stream_state = state;
    const int type = state == ST_RUN ? UET_EVENT_STREAMING_START : UET_EVENT_STREAMING_STOP;
    for (Connector* c : connectors) {
        ug_base* receiver = c->to->owner;
        if (receiver->flags & UGF_SUSPENDED) receiver->DropStalePinEvents(c->to->index);
        receiver->AddEvent(receiver->NewEvent(time, type, c->to->index));
    }
    if (state == ST_STATIC) {
        static_time = time;
        stream_state = ST_STOP;
    } else {
        static_time = 0;
    }
}

void UPlug::ParseValue(std::u16string_view text)
{
    if (!value_ptr) return;
    switch (datatype) {
    case DT_ENUM:
        *ValueAs<int16_t>() = static_cast<int16_t>(ParseInt(text));
        break;
    case DT_TEXT:
        *ValueAs<std::u16string>() = std::u16string(text);
        break;
    case DT_DOUBLE:
        *ValueAs<double>() = ParseNumber(text);
        break;
    case DT_BOOL:
        *ValueAs<uint8_t>() = ParseInt(text) != 0;
        break;
    case DT_FSAMPLE:
        // Text is ten times the sample value: "5" fills the block with 0.5. An input without a
        // source has no block and is skipped.
        if (USampBlock* b = GetSampleBlock())
            b->Fill(static_cast<float>(ParseNumber(text) / 10.0), owner->GetBlockSize());
        break;
    case DT_FLOAT:
        *ValueAs<float>() = static_cast<float>(ParseNumber(text));
        break;
    case DT_INT:
        *ValueAs<int32_t>() = ParseInt(text);
        break;
    default:
        break;
    }
}

void UPlug::SetValueFromString(std::u16string_view text)
{
    if (datatype == DT_MIDI || (flags & PF_HOST_CONTROL)) return;
    if (direction == DR_OUT) {
        ParseValue(text);
        flags |= PF_VALUE_PENDING;
        owner->PostUiNotify(1, 0);
        return;
    }
    // The peer remembers a private source made by an earlier call, so the text goes there instead
    // of creating a second one.
    if (boundary_peer && boundary_peer->redirect) {
        boundary_peer->redirect->SetValueFromString(text);
        return;
    }
    // An input reads its value from its source, so the text is written there and the source's
    // owner is notified to send it on.
    if (!connectors.empty()) {
        UPlug* source = connectors.front()->from;
        source->ParseValue(text);
        source->flags |= PF_VALUE_PENDING;
        source->owner->PostUiNotify(1, 0);
        return;
    }
    UPlug* source = AttachPrivateSource();
    if (!source) return;
    source->ParseValue(text);
    if (!(flags & PF_STORED)) source->flags |= PF_VALUE_PENDING;
    // Bypass strips the connectors of both boundary plugs; the redirect still leads later calls to
    // this source.
    if (boundary_peer) boundary_peer->redirect = source;
    ug_base::ConnectPlugs(source, this);
}

UPlug* UPlug::AttachPrivateSource()
{
    ug_container* container = owner->GetParentContainer();
    if (!container) return nullptr;
    // Stored pins take their source from the container's patch-parameter
    // setter; without that module type the IO module serves them too.
    ug_base* io = (flags & PF_STORED) ? container->GetPatchParameterSetter() : nullptr;
    if (!io) io = container->GetIoModule();
    if (!io) return nullptr;
    auto* source = new UPlug(io, DR_OUT, datatype);
    // ParseValue ignores a plug without storage, so the buffer must exist before the caller writes
    // the text.
    source->CreateBuffer();
    io->AddPlug(source);
    return source;
}

void UPlug::Bypass()
{
    UPlug* peer = boundary_peer;
    if (!peer) return;
    while (!connectors.empty()) {
        Connector* c = connectors.front();
        UPlug* dest = c->to == this ? c->from : c->to;
        connectors.erase(connectors.begin());
        if (dest) dest->RemoveConnector(c);
        delete c;
        if (!dest) continue;
        // Each destination is wired to each source of the peer: 2 destinations and 3 sources make
        // 6 connections. The loop runs over a copy, so changes to the peer's list cannot
        // invalidate it.
        for (Connector* pc : std::vector<Connector*>(peer->connectors)) {
            UPlug* source = pc->from == peer ? pc->to : pc->from;
            if (source) ug_base::ConnectPlugs(source, dest);
        }
    }
    // Comes last because every destination above needed the peer's connections to find its
    // sources.
    peer->DisconnectAll();
}
