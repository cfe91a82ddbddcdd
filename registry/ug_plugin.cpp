/*
 * Runs a module from a library as a unit of the audio graph, translating between the engine's
 * plugs and events and the module's dispatcher, process and event functions. Calls back from the
 * module enter through a static thunk, which finds the wrapper and passes them to HostDispatcher.
 * Text and blob pins go through a Conversion, which has to be refreshed whenever the engine's
 * value changes. ug_plugin delivers a block's events itself and then makes one process call, while
 * ug_plugin2 leaves Process to the base class and receives events in HandleEvent. An exception
 * from the module sets failed_, after which its code is called only to close it.
 */
#include "registry/ug_plugin.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/EngineHost.h"
#include "engine/FourCharCode.h"
#include "engine/LookupTableRegistry.h"
#include "engine/SampleClock.h"
#include "engine/VnAudioMaster.h"
#include "engine/midi_output.h"
#include "engine/my_input_stream.h"
#include "engine/my_msg_que_output_stream.h"
#include "engine/ug_container.h"
#include "platform/text/CString.h"
#include "platform/vst2/VstTimeInfo.h"
#include "registry/ModuleLibraryReport.h"
#include "registry/Module_Info_Plugin.h"
#include "registry/PluginText.h"

namespace sdk = vn::sdk;

// HOST_GET_TIME_INFO hands the engine's time record to the module as a plain address, so both
// layouts must agree.
static_assert(sizeof(sdk::VNTimeInfo) == sizeof(VstTimeInfo) &&
              offsetof(sdk::VNTimeInfo, flags) == offsetof(VstTimeInfo, flags));
// DescribePins casts datatypes and tests flags without a translation table, which works only while
// both sets of values are equal.
static_assert(static_cast<int>(sdk::DT_FSAMPLE) == static_cast<int>(DT_FSAMPLE) &&
              static_cast<int>(sdk::DT_BLOB) == static_cast<int>(DT_BLOB) &&
              static_cast<int>(sdk::IO_DSP_AND_UI) == static_cast<int>(IO_DSP_AND_UI) &&
              static_cast<int>(sdk::IO_UI_COMMUNICATION) == static_cast<int>(IO_UI_COMMUNICATION));

namespace {

// A module's pin list longer than this is taken for one without end.
constexpr int kMaxPins = 1024;
// Largest byte blocks a module may hand over in one call.
constexpr intptr_t kMaxDataBytes = 1 << 20;
// 16,777,216 floats, or 64 MiB for one table.
constexpr intptr_t kMaxTableFloats = 1 << 24;
// Capacities given to the strings the audio thread rewrites.
constexpr size_t kTextCapacity = 256;
// Reserved once in SetupPlugs, so panel messages up to this size need no new memory in
// HandleMessage.
constexpr size_t kGuiDataCapacity = 4096;
// parm4 of an event the module queued for itself: handed back unchanged.
constexpr int32_t kModuleEventMark = 1;
// Legacy text pins: the value word of a text event names the pin whose text
// it carried ("TX" and the pin number).
constexpr int32_t kTextHandleBase = 0x54580000;
// The low 16 bits carry the pin number: the text of pin 3 travels as 0x54580003.
constexpr int32_t kTextHandleMask = 0xFFFF;

// The pin flags of the published interface; the engine's own bits that a
// library might set are not taken over (0x20000 is ignored, as published).
constexpr uint32_t kPublishedPinFlags =
    sdk::IO_IGNORE_PATCH_CHANGE | sdk::IO_AUTO_RENAME | sdk::IO_AUTO_DUPLICATE | sdk::IO_FILENAME | sdk::IO_PRIVATE |
    sdk::IO_LINEAR_INPUT | sdk::IO_UI_COMMUNICATION | sdk::IO_NO_AUTOMATION | sdk::IO_DSP_AND_UI | sdk::IO_PATCH_STORE |
    sdk::IO_MINIMISED | sdk::IO_HOST_CONNECT | sdk::IO_POLYPHONIC | sdk::IO_AUTO_CONFIGURE_PARAMETER;

// Checked before the number is cast to the engine's PinDataType, so an unlisted value never
// reaches a plug.
bool KnownDatatype(int32_t t)
{
    switch (t) {
    case sdk::DT_ENUM:
    case sdk::DT_STRING:
    case sdk::DT_MIDI:
    case sdk::DT_DOUBLE:
    case sdk::DT_BOOL:
    case sdk::DT_FSAMPLE:
    case sdk::DT_FLOAT:
    case sdk::DT_INT:
    case sdk::DT_BLOB:
        return true;
    default:
        return false;
    }
}

// Bytes of a packed short message: 2 for 0xC0 to 0xDF, 1 for 0xF0 to 0xFF,
// else 3; a fourth byte is not carried.
int PackedLength(uint32_t packed)
{
    const uint32_t status = packed & 0xFF;
    if (status >= 0xF0) return 1;
    if (status >= 0xC0 && status <= 0xDF) return 2;
    return 3;
}

// The module passes a clock in the pointer argument; only its low 32 bits count.
uint32_t ClockFrom(void* pointer)
{
    return static_cast<uint32_t>(reinterpret_cast<intptr_t>(pointer));
}

// parm2 is the byte count of data held inside the event from parm3 on. A count outside the inline
// range gives 0, and a value shorter than four bytes leaves the remaining bytes 0.
int32_t ValueWord(const VarnolaEvent& e)
{
    int32_t v = 0;
    if (e.parm2 > 0 && e.parm2 <= kEventInlineBytes) std::memcpy(&v, &e.parm3, static_cast<size_t>(e.parm2));
    return v;
}

// The module gets a copy, so the callers can rewrite fields for it without touching the engine's
// event.
sdk::VNEvent CopyOf(const VarnolaEvent& e)
{
    return sdk::VNEvent{static_cast<int32_t>(e.time_stamp), e.event_type, e.parm1, e.parm2, e.parm3, nullptr};
}

// The wrapper host calls made inside a legacy main reach (one legacy
// construction at a time: the caller holds the module-loading lock).
thread_local ug_plugin* t_being_created = nullptr;

}  // namespace

// ---------------------------------------------------------------- life

ug_base* ug_plugin::CreateInstance()
{
    // Gives a wrapper with neither type nor block. CallDispatcher answers 0 for it, and type_ has
    // to be tested before use.
    return new ug_plugin(nullptr);
}

ug_plugin::ug_plugin(Module_Info_Plugin* type) : type_(type) {}

ug_plugin::~ug_plugin()
{
    // An instance never closed (one made to describe the module, or a graph
    // torn down unopened) is closed here, so the library deletes it.
    if (block_) {
        ++setup_depth_;
        // This has to precede DSP_CLOSE: a declared target lies in the module's own memory, which
        // is gone afterwards.
        for (auto& c : conversions_)
            if (c->target) *static_cast<void**>(c->target) = nullptr;
        CallDispatcher(sdk::DSP_CLOSE);
        block_ = nullptr;
        dispatcher_ = nullptr;
    }
}

// Lets LegacyHostCallbackThunk find the wrapper while a legacy main runs and no block names it
// yet. The pointer is per thread, so it has to be set on the thread that calls main.
void ug_plugin::SetBeingCreated(ug_plugin* wrapper) noexcept
{
    t_being_created = wrapper;
}

// Writing the host word comes first: from then on the thunk finds this wrapper through the block
// and no longer needs the thread's pointer.
void ug_plugin::AcceptLegacyBlock(sdk::LegacyEntryBlock* block)
{
    block->host = this;
    block_ = block;
    dispatcher_ = block->dispatcher;
    legacy_process_ = block->process;
}

// The guarded way into the module's dispatcher. A missing block, an earlier failure and an
// exception all give 0, so a caller cannot tell these from a module that answered 0.
intptr_t ug_plugin::CallDispatcher(int32_t opcode, intptr_t index, intptr_t value, void* pointer, float opt) noexcept
{
    if (!dispatcher_ || !block_) return 0;
    // Closing is let through even after a failure, because only the library can delete its object.
    if (failed_ && opcode != sdk::DSP_CLOSE) return 0;
    try {
        return dispatcher_(block_, opcode, index, value, pointer, opt);
    } catch (...) {
        Fail("its dispatcher");
        return 0;
    }
}

// Only the first failure is reported. failed_ is set before the message is built, so the module
// stays stopped even if building the text throws; that exception ends here because the function is
// noexcept.
void ug_plugin::Fail(const char* what) noexcept
{
    if (failed_) return;
    failed_ = true;
    try {
        std::u16string text = u"the module library stopped with an error in ";
        for (const char* c = what; *c; ++c) text.push_back(static_cast<char16_t>(*c));
        text += u"; the module is no longer run.";
        // While the module runs, the message goes out through the unit itself. During setup, or
        // without an engine, it goes to the library report under the module's id.
        if (audio_master && !InSetup())
            ShowMessage(text);
        else if (type_)
            ReportModuleLibraryProblem(type_->GetId() + CString(u": ") + CString(text));
    } catch (...) {}
}

// ---------------------------------------------------------------- pins

void ug_plugin::DescribePins()
{
    // The module is asked once. The flag is set before anything else, so after a problem, or
    // without a dispatcher, later calls return at once and listed_ stays empty.
    if (described_) return;
    described_ = true;
    if (!dispatcher_) return;
    // A count and not a flag, so that setup sections may nest.
    ++setup_depth_;
    // Pins are collected here and moved to listed_ only when the whole list is good, so a partial
    // list is never seen.
    std::vector<ListedPin> pins;
    int processing = 0;
    int gui_parameters = 0;
    int dsp_parameters = 0;
    CString problem;
    for (int p = 0;; ++p) {
        if (p >= kMaxPins) {
            problem.Format(u"its pin list does not end (more than %d pins)", kMaxPins);
            break;
        }
        sdk::VNPinProperties props;
        // The module ends its list by answering 0 for the first index it does not have.
        if (CallDispatcher(sdk::DSP_GET_PIN_PROPERTIES, p, 0, &props) == 0) break;
        if (failed_) {
            problem = u"it failed while listing its pins";
            break;
        }
        if (!KnownDatatype(props.datatype)) {
            problem.Format(u"its pin %d has the unknown datatype %d", p, props.datatype);
            break;
        }
        uint32_t flags = static_cast<uint32_t>(props.flags) & kPublishedPinFlags;
        int direction = props.direction;
        if (flags & IO_UI_COMMUNICATION) {
            // Panel pins are described from the document's side.
            if (direction == sdk::DR_OUT) {
                direction = DR_IN;
            } else if (direction == sdk::DR_IN) {
                direction = DR_OUT;
            } else {
                // A panel pin with any other direction becomes an output that automation cannot
                // reach.
                direction = DR_OUT;
                flags |= IO_NO_AUTOMATION;
            }
        } else if (direction == sdk::DR_SETTING) {
            // A setting is an input to the engine, but not one for automation.
            direction = DR_IN;
            flags |= IO_NO_AUTOMATION;
        } else if (direction != sdk::DR_IN && direction != sdk::DR_OUT) {
            problem.Format(u"its pin %d has the unknown direction %d", p, props.direction);
            break;
        }
        ListedPin pin;
        plugin_text::ToWide(plugin_text::ReadNarrow(props.name), false, pin.name);
        plugin_text::ToWide(plugin_text::ReadNarrow(props.default_text), false, pin.default_text);
        plugin_text::ToWide(plugin_text::ReadNarrow(props.list), false, pin.list);
        // A pin belongs to the processing side unless it is for the panel alone:
        // IO_UI_COMMUNICATION by itself excludes it, and IO_DSP_AND_UI brings it back.
        pin.processing = (flags & IO_DSP_AND_UI) || !(flags & IO_UI_COMMUNICATION);
        // Kept before IO_AUDIO_NONLINEAR is added below, so module_flags holds only what the
        // module declared.
        pin.module_flags = flags;
        PinDescription& d = pin.description;
        d.direction = static_cast<PinDirection>(direction);
        d.datatype = static_cast<PinDataType>(props.datatype);
        if (d.datatype == DT_FSAMPLE && !(flags & IO_LINEAR_INPUT)) flags |= IO_AUDIO_NONLINEAR;
        d.flags = flags;
        if (pin.processing) {
            // Counts processing pins only, to match the engine's plug numbers. A list of
            // processing, panel, processing pins gets the indices 0, none, 1.
            pin.processing_index = processing++;
            switch (d.datatype) {
            case DT_FSAMPLE:
                // For audio pins the module's variable is a buffer pointer, so the engine is given
                // the place where that pointer is kept.
                d.buffer_slot = static_cast<float**>(props.variable);
                break;
            case DT_MIDI:
                break;
            case DT_STRING:
            case DT_BLOB:
                // The engine keeps the value; the module sees its copy.
                pin.module_variable = props.variable;
                break;
            default:
                // Simple values need no conversion: the engine is given the module's own variable.
                d.variable = props.variable;
                break;
            }
        }
        // Panel and processing parameters are numbered separately, but a pin on both sides uses up
        // a number in each. A stored panel-only pin, then one for both sides, then a stored
        // processing pin get the ids 0, 1 and 1, because the second pin also advanced the
        // processing count.
        if (flags & (IO_PATCH_STORE | IO_DSP_AND_UI)) {
            if (flags & IO_UI_COMMUNICATION) {
                d.parameter_id = gui_parameters++;
                if (pin.processing) ++dsp_parameters;
            } else {
                d.parameter_id = dsp_parameters++;
            }
        }
        pins.push_back(std::move(pin));
    }
    --setup_depth_;
    if (!problem.IsEmpty()) {
        pin_problem_ = problem;
        return;
    }
    listed_ = std::move(pins);
    // The texts stay where they are from here on.
    for (ListedPin& pin : listed_) {
        // The pointers are taken only now because a short string keeps its characters inside the
        // object, and adding pins to the vector moves those objects.
        pin.description.name = pin.name.c_str();
        pin.description.default_text = pin.default_text.c_str();
        pin.description.enum_list = pin.list.c_str();
    }
}

// An empty text means the pins could be listed. The call lists them first if that has not been
// done.
const CString& ug_plugin::PinProblem()
{
    DescribePins();
    return pin_problem_;
}

// The descriptions are copied, but their text pointers lead into listed_, so they hold only while
// this wrapper lives. After a pin problem nothing is added.
void ug_plugin::ListPins(PinList& pins)
{
    DescribePins();
    for (const ListedPin& pin : listed_) pins.push_back(pin.description);
}

// Finds the declaration behind a plug number. If the last processing pin has index 2 and
// IO_AUTO_DUPLICATE, plugs 3 and 4 also give that pin; without the flag they give null.
const ug_plugin::ListedPin* ug_plugin::ListedForPlug(int processing_index) const noexcept
{
    // Copies of an auto-duplicating pin (the last processing pin) follow it.
    const ListedPin* last = nullptr;
    for (const ListedPin& pin : listed_) {
        if (!pin.processing) continue;
        if (pin.processing_index == processing_index) return &pin;
        last = &pin;
    }
    return last && (last->module_flags & IO_AUTO_DUPLICATE) && processing_index > last->processing_index ? last
                                                                                                         : nullptr;
}

// Gives non-audio plugs their value storage and builds a Conversion for each text and blob plug.
// The base class has to run first, because it provides the plugs walked here.
void ug_plugin::SetupPlugs()
{
    ug_base::SetupPlugs();
    for (auto it = plugs.rbegin(); it != plugs.rend(); ++it)
        if ((*it)->datatype != DT_FSAMPLE && !(*it)->value_ptr) (*it)->CreateBuffer();
    for (UPlug* plug : plugs) {
        if (plug->datatype != DT_STRING && plug->datatype != DT_BLOB) continue;
        // A plug that already has a conversion keeps it, so a second call adds no duplicates.
        if (FindConversion(plug->index)) continue;
        // Allocated one by one because target may point into the Conversion itself (own_text,
        // own_blob); its address must not change when the vector grows.
        auto c = std::make_unique<Conversion>();
        c->pin = plug->index;
        c->datatype = plug->datatype;
        const ListedPin* listed = ListedForPlug(plug->index);
        // On a text pin the IO_LINEAR_INPUT bit selects code page 1252 for the narrow copy.
        if (listed) c->code_page_1252 = (listed->module_flags & IO_LINEAR_INPUT) != 0;
        // Only the declared pin has the module's variable; its copies keep
        // theirs here.
        const bool declared = listed && listed->processing_index == plug->index;
        if (declared && listed->module_variable)
            c->target = listed->module_variable;
        else if (plug->datatype == DT_STRING)
            c->target = &c->own_text;
        else
            c->target = &c->own_blob;
        // Reserved during setup, so that texts up to this length can be rewritten later without
        // asking for memory.
        c->narrow.reserve(kTextCapacity);
        if (plug->datatype == DT_STRING) plug->ValueAs<std::u16string>()->reserve(kTextCapacity);
        conversions_.push_back(std::move(c));
    }
    // One slot for each plug, indexed by pin number in Process and LegacyRefreshText.
    legacy_texts_.resize(plugs.size());
    for (std::u16string& text : legacy_texts_) text.reserve(kTextCapacity);
    gui_data_.reserve(kGuiDataCapacity);
}

// Gives null for a pin that is neither text nor blob; callers use that as the test.
ug_plugin::Conversion* ug_plugin::FindConversion(int pin) noexcept
{
    for (auto& c : conversions_)
        if (c->pin == pin) return c.get();
    return nullptr;
}

// Brings the module's view in line with the engine's value. Text is converted into narrow, and the
// pointer is written again because that buffer may have moved. A blob is not copied: the view
// points into the engine's memory, so it goes stale as soon as the blob changes.
void ug_plugin::RefreshConversion(Conversion& c) noexcept
{
    UPlug* plug = PlugAt(c.pin);
    if (!plug || !plug->value_ptr || !c.target) return;
    if (c.datatype == DT_STRING) {
        try {
            plugin_text::ToNarrow(*plug->ValueAs<std::u16string>(), c.code_page_1252, c.narrow);
        } catch (...) {
            c.narrow.clear();  // no memory for a longer text: the module reads an empty one
        }
        *static_cast<const char**>(c.target) = c.narrow.c_str();
    } else {
        const MpBlob& blob = *plug->ValueAs<MpBlob>();
        auto* view = static_cast<sdk::VNBlob*>(c.target);
        view->size = blob.GetSize();
        view->data = blob.GetData();
    }
}

void ug_plugin::RefreshConversions() noexcept
{
    for (auto& c : conversions_) RefreshConversion(*c);
}

// The base class stores the new value first; the module's view is then made from it.
void ug_plugin::SetPinValueFromEvent(const VarnolaEvent* e)
{
    ug_base::SetPinValueFromEvent(e);
    if (Conversion* c = FindConversion(e->parm1)) RefreshConversion(*c);
}

// Counts the MIDI inputs ahead of the plug. With audio, MIDI in, MIDI out, MIDI in, the plug at
// index 3 is MIDI input 1.
int ug_plugin::MidiInputNumber(int plug_index) const noexcept
{
    int n = 0;
    for (int i = 0; i < plug_index && i < GetPlugCount(); ++i)
        if (plugs[static_cast<size_t>(i)]->datatype == DT_MIDI && !plugs[static_cast<size_t>(i)]->IsOutput()) ++n;
    return n;
}

// ---------------------------------------------------------------- lifecycle

void ug_plugin::Open()
{
    // The module hears of the sample rate and block size, and its text and blob views are filled,
    // before DSP_OPEN, so its open code can use them.
    ++setup_depth_;
    ug_base::Open();
    // Fetched once here, so that HOST_GET_HOST_STRING later only copies bytes.
    if (audio_master) {
        try {
            if (EngineHost* host = AudioMaster()->GetHost()) vendor_ = host->GetVendorText().ToUtf8();
        } catch (...) {
            vendor_.clear();
        }
    }
    RefreshConversions();
    CallDispatcher(sdk::DSP_SET_SAMPLE_RATE, 0, 0, nullptr, GetSampleRate());
    CallDispatcher(sdk::DSP_SET_BLOCK_SIZE, 0, GetBlockSize());
    // Tells whatever is connected downstream the starting state: audio outputs are announced as
    // static and other outputs send their value. MIDI outputs have no value to send.
    for (auto it = plugs.rbegin(); it != plugs.rend(); ++it) {
        UPlug* p = *it;
        if (!p->IsOutput() || p->datatype == DT_MIDI) continue;
        if (p->datatype == DT_FSAMPLE)
            p->TransmitState(sample_clock, ST_STATIC);
        else
            SendPlugValue(sample_clock, p);
    }
    CallDispatcher(sdk::DSP_OPEN, 0, 1);
    --setup_depth_;
}

void ug_plugin::Close()
{
    ++setup_depth_;
    // The module's text and blob variables point into this wrapper.
    for (auto& c : conversions_)
        if (c->target) *static_cast<void**>(c->target) = nullptr;
    if (block_) {
        CallDispatcher(sdk::DSP_CLOSE);  // the module deletes its object
        block_ = nullptr;
        dispatcher_ = nullptr;
        legacy_process_ = nullptr;
    }
    // The shared tables are let go only after the module has closed, since it holds plain pointers
    // into them.
    tables_.clear();
    ug_base::Close();
    --setup_depth_;
}

// The fallback wrapper has no block, so calls to its module do nothing and the voice stays silent.
ug_base* ug_plugin::Clone()
{
    ug_plugin* copy = type_ ? type_->CreateDspPart() : nullptr;
    // A library that refuses a voice copy gives a silent one.
    if (!copy) copy = new ug_plugin(type_);
    SetupClone(copy);
    return copy;
}

void ug_plugin::ResumeAfterSleep() noexcept
{
    // The engine wakes a module for an event by several paths; the module
    // learns it here, before the event or samples that woke it.
    if (!asleep_) return;
    // Cleared before the call, so that a module which asks for HOST_SLEEP while being resumed can
    // set it again.
    asleep_ = false;
    CallDispatcher(sdk::DSP_RESUME, 0);
}

void ug_plugin::Resume() noexcept
{
    ug_base::Resume();
    // The index tells the module the two wake-ups apart: 1 here, 0 in ResumeAfterSleep.
    if (!IsIdle()) CallDispatcher(sdk::DSP_RESUME, 1);
}

bool ug_plugin::CanSleep() const
{
    // The cast is needed because a failing call changes the wrapper through Fail. Any answer but
    // 1, the 0 of a failed module included, means no sleep.
    return const_cast<ug_plugin*>(this)->CallDispatcher(sdk::DSP_QUERY_SLEEP) == 1;
}

void ug_plugin::PatchChange(uint32_t time, int patch) noexcept
{
    DropStaleEvents(UET_PROG_CHANGE);
    AddEvent(NewEvent(time, UET_PROG_CHANGE, patch));
}

// Receives a panel message in the layout SendGuiData writes after its header: id, byte count,
// bytes. The base class sees each message first, and only those marked "sdk" go to the module.
void ug_plugin::HandleMessage(int id, my_input_stream& stream)
{
    ug_base::HandleMessage(id, stream);
    if (id != MakeFourCC("sdk")) return;
    int32_t data_id = 0, count = 0;
    stream >> data_id >> count;
    // The count comes from the message, so it is compared with what the stream still holds before
    // the buffer is sized by it.
    if (stream.Failed() || count < 0 || count > stream.Remaining()) return;
    gui_data_.resize(static_cast<size_t>(count));
    if (count > 0 && !stream.Read(gui_data_.data(), count)) return;
    CallDispatcher(sdk::DSP_GUI_DATA, count, data_id, gui_data_.data());
}

// ---------------------------------------------------------------- legacy processing

void ug_plugin::Process(int offset, int count) noexcept
{
    // The module learns that it is awake before it gets any event or samples of this block.
    ResumeAfterSleep();
    // Events up to the end of the block are delivered ahead of the samples, with their own times.
    // At clock 1000 with 64 samples, an event at 1063 goes out now and one at 1064 waits.
    const uint32_t end = sample_clock + static_cast<uint32_t>(count);
    while (VarnolaEvent* head = HeadEvent()) {
        if (!ClockBefore(head->time_stamp, end)) break;
        // Taken off the list before the module is called. The head is asked for anew each round,
        // so an event the module adds for this block is still delivered in it.
        RemoveHead();
        sdk::VNEvent copy = CopyOf(*head);
        bool forward = true;
        switch (head->event_type) {
        case UET_EVENT_SETPIN:
        case UET_EVENT_STREAMING_START:
        case UET_EVENT_STREAMING_STOP: {
            UPlug* plug = PlugAt(head->parm1);
            if (!plug) {
                forward = false;
                break;
            }
            const int state = head->event_type == UET_EVENT_STREAMING_START ? ST_RUN : ST_STATIC;
            // The module is told ST_STATIC for a one-off change, while the plug already records
            // ST_STOP.
            plug->stream_state = state == ST_STATIC ? ST_STOP : state;
            copy.event_type = sdk::MET_PIN_STATE;
            copy.int_parm1 = state;
            copy.int_parm2 = ValueWord(*head);
            copy.ptr_parm1 = head->parm1;
            if (head->event_type == UET_EVENT_SETPIN && plug->datatype == DT_STRING &&
                static_cast<size_t>(head->parm1) < legacy_texts_.size()) {
                // The text travels by a handle the module gives back.
                std::u16string& text = legacy_texts_[static_cast<size_t>(head->parm1)];
                const uint8_t* bytes = head->Data();
                // parm2 counts bytes and the text is UTF-16, so 10 bytes make 5 units. Missing
                // data gives an empty text.
                const size_t units = head->parm2 > 0 && bytes ? static_cast<size_t>(head->parm2) / 2 : 0;
                text.resize(units);
                if (units) std::memcpy(text.data(), bytes, units * 2);
                // The text is only parked in legacy_texts_. The plug's value changes when the
                // module hands this number back through HOST_REFRESH_TEXT_FROM_HANDLE, which ends
                // in LegacyRefreshText.
                copy.int_parm2 = kTextHandleBase + head->parm1;
            }
            break;
        }
        case UET_EVENT_MIDI: {
            // The current generation's form, which the legacy base reads.
            const uint8_t* bytes = head->Data();
            // Only messages of one to three bytes fit the packed word; longer ones are dropped.
            if (head->parm2 < 1 || head->parm2 > 3 || !bytes) {
                forward = false;
                break;
            }
            uint32_t packed = 0;
            // The first byte lands lowest: 90 3C 64 becomes 0x00643C90.
            for (int i = 0; i < head->parm2; ++i) packed |= static_cast<uint32_t>(bytes[i]) << (8 * i);
            copy.event_type = sdk::MET_MIDI;
            copy.int_parm1 = static_cast<int32_t>(packed);
            // The module counts its MIDI inputs alone, so it is given that number and not the
            // plug's.
            copy.int_parm2 = MidiInputNumber(head->parm1);
            copy.ptr_parm1 = 0;
            break;
        }
        case UET_UI_NOTIFY:
        case UET_RUN_FUNCTION:
            // These belong to the engine: the base class handles them and the module is not told.
            ug_base::HandleEvent(head);
            forward = false;
            break;
        default:
            break;
        }
        if (forward && !(failed_)) CallDispatcher(sdk::DSP_ADD_EVENT, 0, 0, &copy);
        // Once removed from the list the event belongs to this loop, so it is released on every
        // path, dropped ones included.
        VarnolaEvent::Release(head);
    }
    if (legacy_process_ && block_ && !failed_) {
        try {
            legacy_process_(block_, offset, count);
        } catch (...) {
            Fail("its process function");
        }
    }
    // Advanced only after the process call: a module that asks for the clock during its events or
    // processing gets the start of this block.
    sample_clock = end;
    // A wrapper without an instance (the "Plugin" placeholder) has nothing
    // to run: it sleeps between events.
    if (!block_) SleepIfNoEvents(offset, count);
}

// Copies a parked text into the plug's value and refreshes the module's pointer to it. The upper
// half of the handle must equal the base and the lower half must be an existing slot; anything
// else is ignored. The pin written may differ from the pin the text arrived on.
void ug_plugin::LegacyRefreshText(int pin, intptr_t handle) noexcept
{
    const int32_t source = static_cast<int32_t>(handle) - kTextHandleBase;
    if ((static_cast<int32_t>(handle) & ~kTextHandleMask) != kTextHandleBase || source < 0 ||
        static_cast<size_t>(source) >= legacy_texts_.size())
        return;
    UPlug* plug = PlugAt(pin);
    Conversion* c = FindConversion(pin);
    if (!plug || plug->datatype != DT_STRING || !plug->value_ptr || !c) return;
    try {
        *plug->ValueAs<std::u16string>() = legacy_texts_[static_cast<size_t>(source)];
    } catch (...) {
        return;
    }
    RefreshConversion(*c);
}

// ---------------------------------------------------------------- host calls

intptr_t ug_plugin::LegacyHostCallbackThunk(void* block, int32_t opcode, intptr_t index, intptr_t value, void* pointer,
                                            float opt) noexcept
{
    ug_plugin* wrapper = nullptr;
    if (block) wrapper = static_cast<ug_plugin*>(static_cast<sdk::LegacyEntryBlock*>(block)->host);
    // Calls from inside main, before the engine wrote its host word.
    if (!wrapper) wrapper = t_being_created;
    // A wrapper that has its block accepts calls from that block only. While it is being created
    // it has none, and the call is let through.
    if (!wrapper || (wrapper->block_ && wrapper->block_ != block)) return 0;
    return wrapper->HostDispatcher(opcode, index, value, pointer, opt);
}

// Passes on a change of an output pin. A time before the current clock is ignored here, whereas
// SendMidi moves such a time up to the clock.
void ug_plugin::SendPinUpdate(int pin, int state, uint32_t time) noexcept
{
    UPlug* plug = PlugAt(pin);
    if (!plug || !plug->IsOutput() || ClockBefore(time, sample_clock)) return;
    if (plug->datatype == DT_FSAMPLE) {
        // For audio only the state is sent; the samples are already in the buffer.
        if (state >= ST_STOP && state <= ST_RUN) plug->TransmitState(time, state);
        return;
    }
    if (plug->datatype == DT_BLOB) {
        // The module's own block: sent as it holds it.
        Conversion* c = FindConversion(pin);
        const auto* view = c ? static_cast<const sdk::VNBlob*>(c->target) : nullptr;
        // The size and pointer come from the module's variable, so they are checked before the
        // bytes are read.
        if (!view || view->size < 0 || view->size > kMaxDataBytes || (view->size > 0 && !view->data)) return;
        SendPinData(time, plug, static_cast<int>(view->size), view->data);
        return;
    }
    SendPlugValue(time, plug);
}

void ug_plugin::SendMidi(int pin, uint32_t message, uint32_t time) noexcept
{
    UPlug* plug = PlugAt(pin);
    if (!plug || plug->datatype != DT_MIDI) return;
    // A late message is played now and not lost.
    if (ClockBefore(time, sample_clock)) time = sample_clock;
    const uint8_t bytes[3] = {static_cast<uint8_t>(message), static_cast<uint8_t>(message >> 8),
                              static_cast<uint8_t>(message >> 16)};
    // The low byte is the status: 0x07C1 goes out as the two bytes C1 07.
    const int length = PackedLength(message);
    if (plug->IsOutput()) {
        if (plug->value_ptr) plug->ValueAs<midi_output>()->Send(time, bytes, length);
    } else {
        QueuePinEvent(time, pin, DT_MIDI, bytes, length);  // back into the module's own input
    }
}

// Finds or makes a named table shared between modules. A result of 1 tells the caller to fill the
// table; 0 means it is already filled or could not be had, and *out, null in the second case,
// tells these apart.
intptr_t ug_plugin::SharedTable(const char* name, intptr_t count, float rate, float** out) noexcept
{
    if (!out) return 0;
    *out = nullptr;
    // Tables are made and filled while the engine is built (the registry of
    // tables is the GUI thread's).
    if (!name || !InSetup() || !audio_master || count < 0 || count > kMaxTableFloats) return 0;
    try {
        EngineHost* host = AudioMaster()->GetHost();
        if (!host) return 0;
        std::u16string wide;
        plugin_text::ToWide(plugin_text::ReadNarrow(name), false, wide);
        // The rate is part of the table's key, cut to a whole number: 44100.5 becomes 44100. The
        // clamp keeps the cast to int within range, and a rate that is not finite counts as 0.
        const int size_tag = std::isfinite(rate) ? static_cast<int>(std::clamp(rate, -2.0e9f, 2.0e9f)) : 0;
        std::shared_ptr<ULookup> table =
            host->GetLookupTables().FindOrCreate(CString(wide), size_tag, static_cast<int>(count));
        if (!table) return 0;
        intptr_t created = 0;
        // A table found with another length is resized and treated as new, so the caller fills it
        // again.
        if (!table->initialised || table->GetCount() != count) {
            table->SetSize(static_cast<int>(count));
            table->initialised = true;
            created = 1;
        }
        // Holding a share keeps the table alive behind the plain pointer in *out until Close.
        tables_.push_back(table);
        *out = table->Data();
        return created;
    } catch (...) {
        return 0;
    }
}

// The reverse of RefreshConversion: the module's narrow text becomes the engine's value and is
// then sent on.
void ug_plugin::SetOutputText(int pin, const char* text) noexcept
{
    UPlug* plug = PlugAt(pin);
    if (!plug || !plug->IsOutput() || plug->datatype != DT_STRING || !plug->value_ptr) return;
    const ListedPin* listed = ListedForPlug(pin);
    const bool cp1252 = listed && (listed->module_flags & IO_LINEAR_INPUT);
    try {
        plugin_text::ToWide(plugin_text::ReadNarrow(text), cp1252, *plug->ValueAs<std::u16string>());
    } catch (...) {
        return;
    }
    // Done only after the text was read above, since text may point into the very buffer that is
    // rewritten here.
    if (Conversion* c = FindConversion(pin)) RefreshConversion(*c);
    SendPlugValue(sample_clock, plug);
}

void ug_plugin::ResolvePinFilename(int pin, char* buffer, intptr_t bytes) noexcept
{
    UPlug* plug = PlugAt(pin);
    if (!buffer || bytes <= 0 || !plug || plug->datatype != DT_STRING || !plug->value_ptr || !audio_master) return;
    try {
        EngineHost* host = AudioMaster()->GetHost();
        if (!host) return;
        const ListedPin* listed = ListedForPlug(pin);
        // On a file name pin the list text holds the extension to resolve with; other text pins
        // pass an empty one.
        const CString extension = listed && (listed->module_flags & IO_FILENAME) ? CString(listed->list) : CString();
        const CString full = host->ResolveFilename(CString(*plug->ValueAs<std::u16string>()), extension);
        plugin_text::CopyNarrow(full.view(), buffer, static_cast<size_t>(bytes));
    } catch (...) {
        buffer[0] = '\0';
    }
}

void ug_plugin::ResolveWideFilename(const char16_t* name, char16_t* buffer, intptr_t units) noexcept
{
    if (!buffer || units <= 0) return;
    // Emptied first, so that an early return leaves a terminated, empty result.
    buffer[0] = u'\0';
    if (!name || !audio_master) return;
    try {
        EngineHost* host = AudioMaster()->GetHost();
        if (!host) return;
        const std::u16string n(plugin_text::ReadWide(name));
        const auto separator = n.find_last_of(u"/\\");
        const auto dot = n.find_last_of(u'.');
        std::u16string extension;
        // A dot counts only after the last separator: "kits/Kick.WAV" gives "wav" after lowering,
        // while "kits.v2/kick" gives no extension.
        if (dot != std::u16string::npos && (separator == std::u16string::npos || dot > separator))
            extension = n.substr(dot + 1);
        CString lower(extension);
        lower.MakeLower();
        const CString full = host->ResolveFilename(CString(n), lower);
        plugin_text::CopyWide(full.view(), buffer, static_cast<size_t>(units));
    } catch (...) {
        buffer[0] = u'\0';
    }
}

void ug_plugin::SendGuiData(intptr_t count, intptr_t id, const void* bytes) noexcept
{
    if (count < 0 || count > kMaxDataBytes || (count > 0 && !bytes) || !audio_master) return;
    EngineHost* host = AudioMaster()->GetHost();
    if (!host) return;
    const auto n = static_cast<int32_t>(count);
    my_msg_que_output_stream s(host->GetDspToGuiQueue(), handle, "sdk");
    // The length covers the id and the count, four bytes each, besides the data: 100 bytes are
    // announced as 108. HandleMessage reads the fields in the same order.
    s << static_cast<int32_t>(n + 8) << static_cast<int32_t>(id) << n;
    if (n > 0) s.Write(bytes, n);
    s.Send();
}

intptr_t ug_plugin::AddModuleEvent(const sdk::VNEvent* e) noexcept
{
    // The engine's pin, MIDI and marker types are its own: the event list
    // treats them apart.
    if (!e || (e->event_type >= UET_EVENT_SETPIN && e->event_type <= UET_OPEN_MARKER)) return 0;
    uint32_t time = static_cast<uint32_t>(e->time_stamp);
    // An event for the past is moved to the current clock.
    if (ClockBefore(time, sample_clock)) time = sample_clock;
    VarnolaEvent* event = NewEvent(time, e->event_type, e->int_parm1, e->int_parm2, e->ptr_parm1);
    if (!event) return 0;  // the pool is full
    // ug_plugin2::HandleEvent looks for this mark and passes such an event on untouched, even if
    // its type number is one the engine uses itself.
    event->parm4 = kModuleEventMark;
    AddEvent(event);
    return 0;
}

// Answers the module's requests. What index, value and pointer mean depends on the opcode: for
// some, index is not a pin but a byte count or an address.
intptr_t ug_plugin::HostDispatcher(int32_t opcode, intptr_t index, intptr_t value, void* pointer, float opt) noexcept
{
    // An index that does not fit an int becomes -1, so that narrowing cannot turn it into the
    // number of an existing pin.
    const int pin = index >= 0 && index <= INT32_MAX ? static_cast<int>(index) : -1;
    switch (opcode) {
    case sdk::HOST_PIN_UPDATE:
        SendPinUpdate(pin, static_cast<int>(value), ClockFrom(pointer));
        return 0;
    case sdk::HOST_IS_PIN_CONNECTED: {
        UPlug* plug = PlugAt(pin);
        return plug && plug->IsConnected() ? 1 : 0;
    }
    case sdk::HOST_REFRESH_TEXT_FROM_HANDLE:
        LegacyRefreshText(pin, value);
        return 0;
    case sdk::HOST_GET_SAMPLE_CLOCK:
        // The clock is returned as a signed word, so values from 0x80000000 on appear negative;
        // the low 32 bits are unchanged.
        return static_cast<int32_t>(sample_clock);
    case sdk::HOST_SEND_MIDI:
        SendMidi(pin, static_cast<uint32_t>(value), ClockFrom(pointer));
        return 0;
    case sdk::HOST_GET_INPUT_PIN_COUNT:
        return std::count_if(plugs.begin(), plugs.end(), [](const UPlug* p) { return p->direction == DR_IN; });
    case sdk::HOST_GET_OUTPUT_PIN_COUNT:
        // Everything that is not an input counts here, so the two counts add up to the number of
        // plugs.
        return std::count_if(plugs.begin(), plugs.end(), [](const UPlug* p) { return p->direction != DR_IN; });
    case sdk::HOST_GET_PIN_BUFFER: {
        UPlug* plug = PlugAt(pin);
        return plug ? reinterpret_cast<intptr_t>(plug->GetSamplePointer()) : 0;
    }
    case sdk::HOST_GET_BLOCK_START_CLOCK:
        return audio_master ? static_cast<int32_t>(AudioMaster()->SubBlockStart()) : 0;
    case sdk::HOST_GET_TIME_INFO:
        return audio_master ? reinterpret_cast<intptr_t>(AudioMaster()->GetTimeInfo(static_cast<int32_t>(value))) : 0;
    case sdk::HOST_SLEEP:
        if (audio_master && !InSetup()) {
            SleepIfNoEvents(0, 0);
            // Pending events may keep the unit awake, so the flag follows what really happened.
            // ResumeAfterSleep sends DSP_RESUME only when it is set.
            asleep_ = idle != 0;
        }
        return 1;
    case sdk::HOST_GET_HOST_STRING:
        plugin_text::CopyNarrow(std::string_view(vendor_), static_cast<char*>(pointer), sdk::kHostStringBytes);
        return 1;
    // Clones are walked by their entry blocks, not their wrappers. A module that is not a copy is
    // itself the first, and a null from HOST_GET_NEXT_CLONE ends the walk.
    case sdk::HOST_GET_FIRST_CLONE:
        if (!pointer) return 0;
        *static_cast<void**>(pointer) = clone_source ? static_cast<ug_plugin*>(clone_source)->block_ : block_;
        return 1;
    case sdk::HOST_GET_NEXT_CLONE:
        if (!pointer) return 0;
        *static_cast<void**>(pointer) = next_clone ? static_cast<ug_plugin*>(next_clone)->block_ : nullptr;
        return 1;
    case sdk::HOST_GET_PIN_COUNT:
        return GetPlugCount();
    case sdk::HOST_CALL_VST_HOST: {
        const auto* call = static_cast<const sdk::VNHostCall*>(pointer);
        if (!call || !audio_master) return 0;
        try {
            return AudioMaster()->CallHost(call->opcode, call->index, call->value, call->pointer, call->opt);
        } catch (...) {
            return 0;
        }
    }
    case sdk::HOST_RESOLVE_FILENAME:
        ResolvePinFilename(pin, static_cast<char*>(pointer), value);
        return 0;
    case sdk::HOST_SEND_GUI_DATA:
        // Here index is the byte count and value the id.
        SendGuiData(index, value, pointer);
        return 0;
    case sdk::HOST_GET_HANDLE:
        return handle;
    case sdk::HOST_ADD_EVENT:
        return AddModuleEvent(static_cast<const sdk::VNEvent*>(pointer));
    case sdk::HOST_GET_SHARED_TABLE:
        // All arguments are used: pointer is the name, value the length, opt the rate, and index
        // the address that receives the table.
        return SharedTable(static_cast<const char*>(pointer), value, opt, reinterpret_cast<float**>(index));
    case sdk::HOST_SET_OUTPUT_TEXT:
        SetOutputText(pin, static_cast<const char*>(pointer));
        return 0;
    // ug_plugin2 answers this one itself; a legacy module has no such function to change.
    case sdk::HOST_SUB_PROCESS_CHANGED:
        return 0;
    case sdk::HOST_RESOLVE_FILENAME_W:
        // Here index is the address of the name and value the buffer's capacity in units.
        ResolveWideFilename(reinterpret_cast<const char16_t*>(index), static_cast<char16_t*>(pointer), value);
        return 0;
    case sdk::HOST_GET_VERSION:
        return sdk::kHostVersion;
    default:
        return 0;
    }
}

// ---------------------------------------------------------------- ug_plugin2

void ug_plugin2::AcceptBlock(sdk::ModuleEntryBlock* block)
{
    // Unlike AcceptLegacyBlock this does not write the host word, which HostCallbackThunk relies
    // on to find the wrapper.
    block_ = block;
    object_ = block->object;
    dispatcher_ = block->dispatcher;
    sub_process_ = block->process;
    event_ = block->event;
    // Makes RunModule the function the base class calls for samples.
    SetProcessFunction(&ug_plugin2::RunModule);
}

intptr_t ug_plugin2::HostCallbackThunk(void* block, int32_t opcode, intptr_t index, intptr_t value, void* pointer,
                                       float opt) noexcept
{
    // There is no per-thread fallback as for legacy modules, so a call without a block cannot be
    // matched to a wrapper.
    if (!block) return 0;
    auto* wrapper = static_cast<ug_plugin2*>(static_cast<sdk::ModuleEntryBlock*>(block)->host);
    // While makeModule runs the wrapper has no block yet.
    if (!wrapper || (wrapper->block_ && wrapper->block_ != block)) return 0;
    return wrapper->HostDispatcher(opcode, index, value, pointer, opt);
}

intptr_t ug_plugin2::HostDispatcher(int32_t opcode, intptr_t index, intptr_t value, void* pointer, float opt) noexcept
{
    if (opcode != sdk::HOST_SUB_PROCESS_CHANGED) return ug_plugin::HostDispatcher(opcode, index, value, pointer, opt);
    // The module changes the function in its entry block and then tells the host, so the copy kept
    // here is read again. Before AcceptBlock there is nothing to update, as that call takes the
    // current function anyway.
    if (block_) sub_process_ = static_cast<sdk::ModuleEntryBlock*>(block_)->process;
    return 0;
}

ug_base* ug_plugin2::Clone()
{
    ug_plugin* made = type_ ? type_->CreateDspPart() : nullptr;
    auto* copy = dynamic_cast<ug_plugin2*>(made);
    // The type may have given a legacy wrapper, which cannot take this module's functions; it is
    // deleted and a silent one is used.
    if (made && !copy) delete made;
    if (!copy) {
        ug_plugin* silent = new ug_plugin(type_);
        SetupClone(silent);
        return silent;
    }
    // A copy starts where the original stands.
    copy->sub_process_ = sub_process_;
    // The functions are shared with the original, while object_ stays the copy's own.
    copy->event_ = event_;
    SetupClone(copy);
    return copy;
}

void ug_plugin2::Process(int offset, int count) noexcept
{
    // Goes past ug_plugin::Process, whose event loop serves legacy modules; events arrive in
    // HandleEvent here.
    ug_base::Process(offset, count);
}

void ug_plugin2::RunModule(int offset, int count) noexcept
{
    ResumeAfterSleep();
    // No function means there is nothing to run, which is harmless for a wrapper without a module.
    if (!sub_process_ || failed_) return;
    try {
        sub_process_(object_, offset, count);
    } catch (...) {
        Fail("its process function");
    }
}

// Hands one engine event to the module in its published form. A pin change carries the state and
// the pin but not the value, which the module reads from its variable. The event is not released
// here, unlike in the legacy loop.
void ug_plugin2::HandleEvent(VarnolaEvent* e) noexcept
{
    ResumeAfterSleep();
    sdk::VNEvent copy = CopyOf(*e);
    UPlug* settles = nullptr;  // a one-off change reads ST_STATIC while it is told, then ST_STOP
    // Events the module queued for itself skip the translation, since their type numbers may equal
    // the engine's own.
    if (e->parm4 != kModuleEventMark) {
        switch (e->event_type) {
        case UET_EVENT_SETPIN:
        case UET_EVENT_STREAMING_START:
        case UET_EVENT_STREAMING_STOP: {
            UPlug* plug = PlugAt(e->parm1);
            if (!plug) return;
            const int state = e->event_type == UET_EVENT_STREAMING_START ? ST_RUN : ST_STATIC;
            plug->stream_state = state;
            // A streaming start is left at ST_RUN; only one-off changes and stops fall back after
            // the call.
            if (state == ST_STATIC) settles = plug;
            copy.event_type = sdk::MET_PIN_STATE;
            copy.int_parm1 = state;
            copy.int_parm2 = 0;
            copy.ptr_parm1 = e->parm1;
            break;
        }
        case UET_EVENT_MIDI: {
            // System exclusive and longer data are not delivered.
            const uint8_t* bytes = e->Data();
            if (e->parm2 < 1 || e->parm2 > 3 || !bytes) return;
            uint32_t packed = 0;
            for (int i = 0; i < e->parm2; ++i) packed |= static_cast<uint32_t>(bytes[i]) << (8 * i);
            copy.event_type = sdk::MET_MIDI;
            copy.int_parm1 = static_cast<int32_t>(packed);
            copy.int_parm2 = MidiInputNumber(e->parm1);
            copy.ptr_parm1 = 0;
            break;
        }
        case UET_UI_NOTIFY:
        case UET_RUN_FUNCTION:
            // The engine's own: a module's MET_CALL carries the mark.
            ug_base::HandleEvent(e);
            return;
        default:
            break;
        }
    }
    if (event_ && !failed_) {
        try {
            event_(object_, &copy);
        } catch (...) {
            Fail("its event function");
        }
    }
    // Placed after the event call, and outside its guard, so the plug settles even if the module
    // threw.
    if (settles) settles->stream_state = ST_STOP;
}
