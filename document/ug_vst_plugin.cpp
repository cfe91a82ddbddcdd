/*
 * Runs a hosted VST 2 plug-in as a module of the audio engine. Open collects the pins' buffers,
 * starts the plug-in, chooses a process function and builds the controller table. In each block
 * SortMidi first takes the MIDI out of the event list: assigned controllers return as
 * UET_VST_CONTROLLER events for ApplyController, other accepted messages go to midi_queue_. The
 * process function then moves the queued messages due in its frames into events_ and calls the
 * plug-in, directly or in blocks of kAlignedFrames. The plug-in's own MIDI and time requests are
 * served by SendMidiFromPlugin, GetTime and SetTime.
 */
#include "document/ug_vst_plugin.h"

#include <algorithm>
#include <cstring>

#include "document/parameter_vst.h"
#include "engine/EventPool.h"
#include "engine/MidiHelpers.h"
#include "engine/SampleClock.h"
#include "engine/StreamState.h"
#include "engine/UPlug.h"
#include "engine/VnAudioMaster.h"
#include "parameters/AutomationId.h"
#include "platform/vst2/Opcodes.h"
#include "registry/LoadedVstPlugin.h"

namespace {

constexpr int kFirstAudioPlug = ug_vst_plugin::PN_SIGNAL_IN;
// The last four pins are settings, so the audio pins end at count - 1 - 4.
constexpr int kSettingPlugs = 4;
constexpr int kControllers = 128;
// Lists a parameter can be entered in: its controller and the fine one, or
// the data-entry pair and the address pair of its kind.
constexpr int kListsPerParameter = 4;
constexpr int kShortMessageBytes = 4;
constexpr uint8_t kSysexStart = 0xF0;
constexpr uint8_t kControlChange = 0xB0;
// The largest message an event can carry: a pin event's data block.
constexpr int kLargestMessage = EventPool::kDataSizes.back();
// Events from a plug-in's VstEvents block taken at most, and the largest
// dump read from it.
constexpr int32_t kMaxPluginEvents = 1 << 16;
constexpr int32_t kMaxPluginDump = kLargestMessage;

bool IsAddressController(int n)
{
    // Relies on the four address controllers having consecutive numbers, 98 to 101 in MIDI.
    return n >= CC_NRPN_LSB && n <= CC_RPN_MSB;
}

bool PassesChannel(int16_t channel, const uint8_t* bytes)
{
    // Messages from 0xF0 up carry no channel and pass any filter. Otherwise the low four bits are
    // the channel: 0x93 passes for channel 3 or -1.
    return channel == -1 || bytes[0] >= 0xF0 || (bytes[0] & 0x0F) == channel;
}

// The address state after a controller: the numbers' 7-bit halves; setting
// one kind forgets the other.
void TrackAddress(int n, int v, int16_t& rpn, int16_t& nrpn)
{
    // An unset number (-1) counts as 0 here, so the half not yet received is 0: high 1 gives 128,
    // and low 5 after it gives 133.
    auto set = [v](int16_t number, bool high) {
        const int base = number < 0 ? 0 : number;
        return static_cast<int16_t>(high ? (base & 0x7F) | (v << 7) : (base & ~0x7F) | v);
    };
    switch (n) {
    case CC_NRPN_LSB:
        nrpn = set(nrpn, false);
        rpn = -1;
        break;
    case CC_NRPN_MSB:
        nrpn = set(nrpn, true);
        rpn = -1;
        break;
    case CC_RPN_LSB:
        rpn = set(rpn, false);
        nrpn = -1;
        break;
    case CC_RPN_MSB:
        rpn = set(rpn, true);
        nrpn = -1;
        break;
    default:
        break;
    }
}

// The controller an assignment drives under the current address numbers;
// -1 when none.
int TargetController(int32_t assignment, int16_t rpn, int16_t nrpn)
{
    // The low 16 bits of an assignment hold the RPN or NRPN number; such an assignment answers to
    // data entry just while that number is the selected one.
    const int32_t number = assignment & 0xFFFF;
    switch (AutomationType(assignment)) {
    case AT_CONTROL_CHANGE:
        return assignment & 0xFF;
    case AT_RPN:
        return rpn == number ? CC_DATA_MSB : -1;
    case AT_NRPN:
        return nrpn == number ? CC_DATA_MSB : -1;
    default:
        return -1;
    }
}

int FineController(int target)
{
    // Controllers 0 to 31 have a fine partner 32 higher, such as 7 with 39; the others have none.
    return target >= 0 && target < 32 ? target + 32 : -1;
}

}  // namespace

void ug_vst_plugin::SetPlugin(LoadedVstPlugin* plugin, const std::vector<parameter_vst*>& parameters)
{
    // Must run before Open, which sizes the channel and controller tables from these two. The
    // parameter objects are not copied, so they must outlive their use here.
    plugin_ = plugin;
    parameters_ = parameters;
}

void ug_vst_plugin::Open()
{
    ug_base::Open();
    const int count = GetPlugCount();
    input_base_.clear();
    output_base_.clear();
    for (int i = kFirstAudioPlug; i <= count - 1 - kSettingPlugs; ++i) {
        UPlug* plug = PlugAt(i);
        // The order of the pins decides the channel: the first float input pin feeds the plug-in's
        // input 0, and so on.
        if (!plug || plug->datatype != DT_FSAMPLE) continue;
        (plug->direction == DR_OUT ? output_base_ : input_base_).push_back(plug->GetSamplePointer());
    }

    const bool loaded = plugin_ && plugin_->IsLoaded();
    plugin_inputs_ = loaded ? plugin_->GetNumInputs() : 0;
    plugin_outputs_ = loaded ? plugin_->GetNumOutputs() : 0;
    // Silence and scratch must cover the longest single call, be it an engine block or an aligned
    // one.
    const int frames = std::max(GetBlockSize(), kAlignedFrames);
    silence_.assign(static_cast<size_t>(frames), 0.0f);
    scratch_.assign(static_cast<size_t>(frames), 0.0f);
    input_call_.assign(static_cast<size_t>(plugin_inputs_), silence_.data());
    output_call_.assign(static_cast<size_t>(plugin_outputs_), scratch_.data());
    input_stage_.assign(static_cast<size_t>(plugin_inputs_), {});
    output_stage_.assign(static_cast<size_t>(plugin_outputs_), {});
    gathered_ = 0;
    // Held-over output lies from read_position_ up to kAlignedFrames, so this value means that
    // none is held.
    read_position_ = kAlignedFrames;

    midi_queue_.Init(kMidiQueueBytes);
    // Room for a queue full of the smallest records, the largest number of events one call could
    // meet.
    events_.Reserve(static_cast<size_t>(kMidiQueueBytes / MidiByteFifo::RecordBytes(0)));
    wrap_scratch_.assign(static_cast<size_t>(kLargestMessage), 0);
    controller_entries_.assign(parameters_.size() * kListsPerParameter, nullptr);
    // -1 stands for no address selected yet, so no RPN or NRPN assignment matches until one
    // arrives.
    rpn_ = nrpn_ = scan_rpn_ = scan_nrpn_ = -1;
    opened_rate_.store(static_cast<int32_t>(GetSampleRate()), std::memory_order_relaxed);

    if (loaded) {
        const float rate = GetSampleRate();
        plugin_->SetSampleRate(rate);
        plugin_->SetBlockSize(GetBlockSize());
        plugin_->Resume();
        plugin_->SetSampleRate(rate);
        plugin_->SetBlockSize(GetBlockSize());
        for (int i = kFirstAudioPlug; i <= count - 1 - kSettingPlugs; ++i)
            if (UPlug* plug = PlugAt(i); plug && plug->direction == DR_OUT) TransmitPinState(i, sample_clock, ST_RUN);
    } else {
        // Without a plug-in the outputs are reported as static, which agrees with the silent
        // process function chosen below.
        for (int i = kFirstAudioPlug; i <= count - 1 - kSettingPlugs; ++i)
            if (UPlug* plug = PlugAt(i); plug && plug->direction == DR_OUT)
                TransmitPinState(i, sample_clock, ST_STATIC);
    }
    ChooseProcessFunction();
    BuildControllerTable();
}

void ug_vst_plugin::Close()
{
    if (plugin_ && plugin_->IsLoaded()) plugin_->Suspend();
    ug_base::Close();
}

void ug_vst_plugin::ChooseProcessFunction() noexcept
{
    if (!plugin_ || !plugin_->Effect()) {
        ResetStaticCount();
        SetProcessFunction(&ug_vst_plugin::ProcessSilenceThenSleep);
        return;
    }
    // replacing_fix_ forces the accumulating call even on a plug-in that can replace.
    const bool replacing = plugin_->CanProcessReplacing() && !replacing_fix_;
    if (!alignment_fix_) {
        if (replacing)
            SetProcessFunction(&ug_vst_plugin::ProcessDirect<true>);
        else
            SetProcessFunction(&ug_vst_plugin::ProcessDirect<false>);
        return;
    }
    if (replacing)
        SetProcessFunction(&ug_vst_plugin::ProcessAligned<true>);
    else
        SetProcessFunction(&ug_vst_plugin::ProcessAligned<false>);
    // ProcessDirect sets the call pointers anew each time, but ProcessAligned uses them as they
    // are. They must therefore point at the stages again whenever this mode is chosen.
    for (size_t i = 0; i < input_stage_.size(); ++i) input_call_[i] = input_stage_[i].data();
    for (size_t i = 0; i < output_stage_.size(); ++i) {
        output_call_[i] = output_stage_[i].data() + kAlignedFrames;
        std::fill_n(output_stage_[i].begin() + kAlignedFrames, kAlignedFrames, 0.0f);
    }
}

void ug_vst_plugin::OnPlugStateChange(uint32_t /*time*/, Connector* from, int /*state*/) noexcept
{
    const UPlug* plug = from ? from->to : nullptr;
    const int count = GetPlugCount();
    // A change on one of these two setting pins makes the choice of process function run again;
    // other pins have no part in it.
    if (plug && (plug == PlugAt(count - 3) || plug == PlugAt(count - 2))) ChooseProcessFunction();
}

void ug_vst_plugin::HandleUiNotify(int code, int value) noexcept
{
    if (code == kControllerAssignmentsChanged) {
        BuildControllerTable();
        return;
    }
    ug_base::HandleUiNotify(code, value);
}

void ug_vst_plugin::Process(int offset, int count) noexcept
{
    audio_thread_.store(vn::win::GetCurrentThreadId(), std::memory_order_relaxed);
    // Must come before the base call, so that the queue and the controller events are ready when
    // the block is processed.
    SortMidi(count);
    ug_base::Process(offset, count);
}

void ug_vst_plugin::NoteLostMidi() noexcept
{
    lost_midi_.fetch_add(1, std::memory_order_relaxed);
    // Each loss is counted, but once the flag is set no further message is shown.
    if (lost_midi_reported_) return;
    lost_midi_reported_ = true;
    ShowMessage({u"MIDI for the plug-in was lost: more arrived in one engine block than its input queue holds."});
}

bool ug_vst_plugin::ControllerIsUsed(int n, int16_t rpn, int16_t nrpn) const noexcept
{
    for (uint32_t i = controller_start_[static_cast<size_t>(n)]; i < controller_start_[static_cast<size_t>(n) + 1];
         ++i) {
        // Being in the list is not enough: an RPN parameter is listed under data entry, yet counts
        // only while its number is the selected address.
        const int target = TargetController(controller_entries_[i]->GetController(), rpn, nrpn);
        if (target >= 0 && (n == target || n == FineController(target))) return true;
    }
    return false;
}

void ug_vst_plugin::QueueForPlugin(uint32_t time, const VarnolaEvent& e) noexcept
{
    const uint8_t* bytes = e.Data();
    if (!bytes || e.parm2 <= 0) return;
    if (!midi_queue_.Write(time, bytes, e.parm2)) NoteLostMidi();
}

void ug_vst_plugin::SortMidi(int count) noexcept
{
    // With alignment on, MIDI is delayed by kAlignedFrames. Events in the last kAlignedFrames of
    // this block wait for the next call, and their shifted time is still not before that call's
    // start.
    const int shift = alignment_fix_ ? kAlignedFrames : 0;
    const uint32_t end = sample_clock + static_cast<uint32_t>(count - shift);
    for (VarnolaEvent* e = HeadEvent(); e && ClockBefore(e->time_stamp, end);) {
        // Fetched first, because e is taken out of the list and released below. A controller event
        // added meanwhile is passed over by the type test if the walk meets it.
        VarnolaEvent* next = e->list.next;
        if (e->event_type != UET_EVENT_MIDI) {
            e = next;
            continue;
        }
        const uint8_t* bytes = e->Data();
        const int length = e->parm2;
        const bool is_short = bytes && length > 0 && length <= kShortMessageBytes && bytes[0] != kSysexStart;
        const bool passes = is_short && PassesChannel(channel_, bytes);
        const uint32_t time = e->time_stamp + static_cast<uint32_t>(shift);
        bool taken = false;
        // Needs status, number and value; a shorter control change goes to the plug-in like any
        // other message.
        if (passes && midi_automation_ && (bytes[0] & 0xF0) == kControlChange && length >= 3) {
            const int n = bytes[1] & 0x7F;
            const int v = bytes[2] & 0x7F;
            const bool listed =
                controller_start_[static_cast<size_t>(n)] != controller_start_[static_cast<size_t>(n) + 1];
            if (listed && IsAddressController(n)) {
                // The address reaches the plug-in too; only the data entries
                // an assignment answers to are taken from it.
                AddEvent(NewEvent(time, UET_VST_CONTROLLER, n, v));
            } else if (listed && ControllerIsUsed(n, scan_rpn_, scan_nrpn_)) {
                AddEvent(NewEvent(time, UET_VST_CONTROLLER, n, v));
                taken = true;
            }
            // This scan runs ahead of the events it makes, so it keeps its own address state. rpn_
            // and nrpn_ move later, when ApplyController handles the address events.
            TrackAddress(n, v, scan_rpn_, scan_nrpn_);
        }
        // Sysex and messages over four bytes skip the channel filter. A short message on another
        // channel is dropped, and one taken for a parameter does not reach the plug-in as MIDI.
        if (!taken && (!is_short || passes)) QueueForPlugin(time, *e);
        VarnolaEvent::Release(Take(e));
        e = next;
    }
}

void ug_vst_plugin::HandleEvent(VarnolaEvent* e) noexcept
{
    if (e->event_type == UET_VST_CONTROLLER) {
        ApplyController(e->parm1, e->parm2);
        return;
    }
    ug_base::HandleEvent(e);
}

void ug_vst_plugin::ApplyController(int n, int value) noexcept
{
    // Guards the table index: controller_start_ is read at n and at n + 1.
    if (n < 0 || n >= kControllers) return;
    if (IsAddressController(n)) {
        TrackAddress(n, value & 0x7F, rpn_, nrpn_);
        return;
    }
    bool changed = false;
    for (uint32_t i = controller_start_[static_cast<size_t>(n)]; i < controller_start_[static_cast<size_t>(n) + 1];
         ++i) {
        parameter_vst* p = controller_entries_[i];
        const int target = TargetController(p->GetController(), rpn_, nrpn_);
        if (target < 0) continue;
        if (n != target && n != FineController(target)) continue;
        // The main controller sets the upper seven bits, its fine partner the lower: 100 on
        // controller 7 gives 12800, then 3 on controller 39 gives 12803.
        p->SetControllerBits(n == target, value & 0x7F);
        p->ApplyControllerValue();
        changed = true;
    }
    // One request covers all parameters this controller moved.
    if (changed) RequestGuiRefresh();
}

void ug_vst_plugin::BuildControllerTable() noexcept
{
    // Two passes over the parameters, from the last to the first: count each
    // list, then fill it; the entries' room was made at open.
    std::array<uint32_t, kControllers> fill{};
    auto visit = [this](auto&& enter) {
        // Counting and filling share this walk, so both apply the same rules for which lists a
        // parameter enters.
        for (auto it = parameters_.rbegin(); it != parameters_.rend(); ++it) {
            const int32_t a = (*it)->GetController();
            int list = -1;
            switch (AutomationType(a)) {
            case AT_CONTROL_CHANGE:
                list = a & 0xFF;
                break;
            case AT_RPN:
                list = CC_RPN_MSB;
                break;
            case AT_NRPN:
                list = CC_NRPN_MSB;
                break;
            default:
                break;
            }
            // A control-change number above 127 has no list, so such an assignment never answers.
            if (list < 0 || list >= kControllers) continue;
            enter(list, *it);
            if (list < 32) enter(list + 32, *it);
            // The address lists make SortMidi pass the selection on, the data-entry lists bring
            // the value. An RPN parameter thus enters 101, 100, 6 and 38, which fills the four
            // places reserved for it.
            if (list == CC_RPN_MSB || list == CC_NRPN_MSB) {
                enter(list - 1, *it);
                enter(CC_DATA_MSB, *it);
                enter(CC_DATA_LSB, *it);
            }
        }
    };
    std::array<uint32_t, kControllers> counts{};
    visit([&counts](int list, parameter_vst*) { ++counts[static_cast<size_t>(list)]; });
    uint32_t total = 0;
    for (int n = 0; n < kControllers; ++n) {
        // List n runs from its own start up to the next one's: counts of 2, 0 and 1 give the
        // starts 0, 2 and 2.
        controller_start_[static_cast<size_t>(n)] = total;
        total += counts[static_cast<size_t>(n)];
    }
    if (total > controller_entries_.size()) total = 0;  // never: room for every list a parameter enters
    // The extra start closes the last list, so reading n + 1 also works for controller 127.
    controller_start_[kControllers] = total;
    if (total == 0) {
        // Equal starts make all lists empty, so the lookups need no special case.
        controller_start_.fill(0);
        return;
    }
    visit([this, &fill](int list, parameter_vst* p) {
        const size_t n = static_cast<size_t>(list);
        controller_entries_[controller_start_[n] + fill[n]++] = p;
    });
}

void ug_vst_plugin::FillEvents(uint32_t start, int frames) noexcept
{
    events_.Clear();
    // For start 1000 and 64 frames, a message at 1010 gets offset 10, a late one at 990 gets 0,
    // and one at 1064 stays queued for a later call.
    while (!midi_queue_.IsEmpty() && ClockDistance(midi_queue_.PeekTime(), start) < frames) {
        MidiByteFifo::Record r;
        const int padded = midi_queue_.Read(r);
        const int32_t delta = std::max(ClockDistance(r.time, start), 0);
        const uint8_t* data = r.data1;
        if (r.size2 > 0) {
            // A message that wraps the queue's end is joined, whole, in the scratch.
            if (r.length <= static_cast<int>(wrap_scratch_.size())) {
                std::memcpy(wrap_scratch_.data(), r.data1, static_cast<size_t>(r.size1));
                std::memcpy(wrap_scratch_.data() + r.size1, r.data2, static_cast<size_t>(r.size2));
                data = wrap_scratch_.data();
            } else {
                data = nullptr;
            }
        }
        bool added = false;
        if (data && r.length > 0)
            added = data[0] == kSysexStart ? events_.AddSysex(delta, data, r.length)
                                           : events_.AddShort(delta, data, std::min(r.length, kShortMessageBytes));
        if (!added && r.length > 0) NoteLostMidi();
        // Skipped even when the event could not be added, so one oversized message cannot block
        // the queue.
        midi_queue_.Skip(padded);
    }
}

void ug_vst_plugin::CallPlugin(float** inputs, float** outputs, int frames, bool replacing) noexcept
{
    AEffect* effect = plugin_->Effect();
    in_plugin_call_.store(true, std::memory_order_relaxed);
    try {
        // Events go in before the audio call, because their offsets refer to the frames of the
        // call that follows.
        if (events_.Count() > 0) effect->dispatcher(effect, effProcessEvents, 0, 0, events_.Events(), 0.0f);
        if (replacing) {
            effect->processReplacing(effect, inputs, outputs, frames);
        } else {
            // The older process call adds to its output buffers, so they must start at zero;
            // processReplacing overwrites them.
            for (int c = 0; c < plugin_outputs_; ++c) std::fill_n(outputs[c], frames, 0.0f);
            if (effect->process) effect->process(effect, inputs, outputs, frames);
        }
    } catch (...) {
        // Nothing of the plug-in's reaches the engine.
    }
    // Reached after an exception too, so the flag does not stay set.
    in_plugin_call_.store(false, std::memory_order_relaxed);
}

template <bool Replacing>
void ug_vst_plugin::ProcessDirect(int offset, int count) noexcept
{
    // Event offsets count from sample_clock, which stands for the first frame of this call.
    FillEvents(sample_clock, count);
    const size_t o = static_cast<size_t>(offset);
    // The plug-in may have more channels than the module has pins: extra inputs read silence, and
    // extra outputs share the scratch buffer, whose content is not used.
    for (size_t i = 0; i < input_call_.size(); ++i)
        input_call_[i] = i < input_base_.size() ? input_base_[i] + o : silence_.data();
    for (size_t i = 0; i < output_call_.size(); ++i)
        output_call_[i] = i < output_base_.size() ? output_base_[i] + o : scratch_.data();
    CallPlugin(input_call_.data(), output_call_.data(), count, Replacing);
}

// Gives the plug-in whole blocks of kAlignedFrames, whatever count the engine asks for. Input
// collects in the input stages until a block is full. The plug-in writes to the upper half of each
// output stage, while output not yet delivered waits at the end of the lower half, so both read as
// one run from read_position_.
template <bool Replacing>
void ug_vst_plugin::ProcessAligned(int offset, int count) noexcept
{
    int consumed = 0;
    int produced = 0;
    // Frames gathered in earlier calls belong to the same plug-in block, so its time starts that
    // many frames before sample_clock.
    uint32_t block_time = sample_clock - static_cast<uint32_t>(gathered_);
    do {
        const int c = std::min(kAlignedFrames - gathered_, count - consumed);
        for (size_t i = 0; i < input_stage_.size(); ++i) {
            float* to = input_stage_[i].data() + gathered_;
            if (i < input_base_.size())
                std::copy_n(input_base_[i] + offset + consumed, c, to);
            else
                std::fill_n(to, c, 0.0f);
        }
        gathered_ += c;
        // Until the plug-in runs, just the lower half holds output to deliver; after a call the
        // run reaches the end of the upper half.
        int end = kAlignedFrames;
        if (gathered_ == kAlignedFrames) {
            FillEvents(block_time, kAlignedFrames);
            CallPlugin(input_call_.data(), output_call_.data(), kAlignedFrames, Replacing);
            gathered_ = 0;
            block_time += kAlignedFrames;
            end = 2 * kAlignedFrames;
        }
        const int f = std::min(count - produced, end - read_position_);
        for (size_t i = 0; i < output_stage_.size(); ++i) {
            float* stage = output_stage_[i].data();
            if (i < output_base_.size()) std::copy_n(stage + read_position_, f, output_base_[i] + offset + produced);
            // The rest moves down to end at kAlignedFrames, freeing the upper half for the next
            // call. If kAlignedFrames were 4, read_position_ 3, end 8 and f 3, frames 3 to 5 go
            // out, 6 and 7 move to 2 and 3, and read_position_ becomes 2.
            const int keep = end - read_position_ - f;
            std::copy(stage + read_position_ + f, stage + end, stage + kAlignedFrames - keep);
        }
        read_position_ = kAlignedFrames - (end - read_position_ - f);
        consumed += c;
        produced += f;
    } while (consumed < count);
}

void ug_vst_plugin::ProcessSilenceThenSleep(int offset, int count) noexcept
{
    for (float* out : output_base_) std::fill_n(out + offset, count, 0.0f);
    // Zeros are written until the countdown started by ResetStaticCount runs out, because after
    // the switch this function no longer clears the buffers.
    static_count -= count;
    if (static_count <= 0) SetProcessFunction(&ug_base::TrySleep);
}

void ug_vst_plugin::SendMidiFromPlugin(const VstEvents* events) noexcept
{
    if (!events || events->numEvents <= 0) return;
    const int32_t n = std::min(events->numEvents, kMaxPluginEvents);
    for (int32_t i = 0; i < n; ++i) {
        const VstEvent* e = events->events[i];
        if (!e) continue;
        // A negative offset counts as 0, so no event is dated before the current block.
        const uint32_t time = sample_clock + static_cast<uint32_t>(std::max(e->deltaFrames, 0));
        if (e->type == kVstMidiType) {
            const auto* m = reinterpret_cast<const VstMidiEvent*>(e);
            // The first byte goes lowest: 0x90, 0x3C, 0x40 become 0x403C90. Without the casts to
            // uint8_t, a status byte held in a signed char would set the upper bits as well.
            const uint32_t packed = static_cast<uint8_t>(m->midiData[0]) |
                                    static_cast<uint32_t>(static_cast<uint8_t>(m->midiData[1])) << 8 |
                                    static_cast<uint32_t>(static_cast<uint8_t>(m->midiData[2])) << 16;
            midi_out_.SendShortMsg(time, packed);
        } else if (e->type == kVstSysExType) {
            const auto* s = reinterpret_cast<const VstMidiSysexEvent*>(e);
            // A dump beyond the limit is left out whole, since a cut-off sysex message would be
            // malformed.
            if (s->sysexDump && s->dumpBytes > 0 && s->dumpBytes <= kMaxPluginDump)
                midi_out_.Send(time, reinterpret_cast<const uint8_t*>(s->sysexDump), s->dumpBytes);
        }
    }
}

VstTimeInfo* ug_vst_plugin::GetTime(int32_t filter) noexcept
{
    VnAudioMaster* master = AudioMaster();
    const VstTimeInfo* info = master ? master->GetTimeInfo(filter) : nullptr;
    // Publish allows a single writer, so this must run on the audio thread. The plug-in gets the
    // master's own structure, while other threads read the copy.
    if (info) time_snapshot_.Publish(*info);
    return const_cast<VstTimeInfo*>(info);
}

intptr_t ug_vst_plugin::SetTime(VstTimeInfo* info) noexcept
{
    VnAudioMaster* master = AudioMaster();
    if (!master) return 0;
    // An exception leaving a noexcept function would end the program; it becomes 0, the same
    // answer as without a master.
    try {
        return master->CallHost(audioMasterSetTime, 0, 0, info, 0.0f);
    } catch (...) {
        return 0;
    }
}
