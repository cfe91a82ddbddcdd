/*
 * Answers a VST 2 host for one plug-in instance by turning its calls into work on the loaded
 * project and its engine. Construct loads the project, sorts and numbers its parameters and sets
 * the counts the host reads; resume starts the engine and suspend pauses it. For a block,
 * processEvents leaves the host's event list, then processReplacing passes buffers, transport and
 * MIDI in, runs the engine and sends its MIDI back out. running_ and busy_ keep resume from
 * rebuilding the engine while the audio thread is inside it. Program changes made off the GUI
 * thread are queued for the audio side, and the GUI side catches up in ApplyPendingProgram.
 */
#include "shell/VnVst.h"
#include "document/DocumentRecord.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "document/FourCharCodeText.h"
#include "document/NarrowText.h"
#include "engine/MidiByteFifo.h"
#include "engine/PinDescription.h"
#include "engine/SampleClock.h"
#include "engine/VnAudioMaster.h"
#include "engine/ug_vst_in.h"
#include "engine/ug_vst_out.h"
#include "parameters/ug_patch_automator.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Thread.h"
#include "shell/LiveInstanceList.h"
#include "shell/param_info_new.h"
#include "shell/vn_vst_editor.h"

namespace {

// Only one plug-in object of the process is constructed at a time.
std::atomic<int32_t> g_construction_flag{0};

// Scoped hold on the flag: taken in the constructor, given back in the destructor, so that early
// returns and exceptions in Construct release it too.
class ConstructionFlagHold {
public:
    ConstructionFlagHold()
    {
        for (;;) {
            while (g_construction_flag.load() != 0) vn::win::Sleep(20);
            // Reset on each round, because a failed exchange writes the value it found into
            // expected. Left at 1, the next try would swap 1 for 1 and let two constructions run
            // together. The exchange is needed besides the wait above, since two threads can both
            // have just seen 0.
            int32_t expected = 0;
            if (g_construction_flag.compare_exchange_strong(expected, 1)) return;
        }
    }
    ~ConstructionFlagHold() { g_construction_flag.store(0); }
    ConstructionFlagHold(const ConstructionFlagHold&) = delete;
    ConstructionFlagHold& operator=(const ConstructionFlagHold&) = delete;
};

constexpr char kProductWord[] = "Varnola";
// The maker's web address that follows the product word in the default
// vendor text.
constexpr char kMakerWebAddress[] = "vn-vst.example.org";

constexpr int kNameBytes = 32;     // host text fields of parameter and effect names
constexpr int kProgramBytes = 24;  // program names

// The text is cut to max_chars before conversion, and bytes bounds what is written. A null out is
// skipped, so callers pass the host's pointer on unchecked.
void CopyText(const CString& text, int max_chars, char* out, int bytes)
{
    if (out == nullptr) return;
    CStringToAnsiBuffer(text.Left(max_chars), out, bytes);
}

// The host order of exported parameters: persistent first, then unlocked
// before locked, then by name (UTF-16 code units).
bool SortsBeforeForHost(const param_info_new& a, const param_info_new& b)
{
    const bool pa = a.IsPersistent(), pb = b.IsPersistent();
    if (pa != pb) return pa;
    const bool la = a.IsAutomationLocked(), lb = b.IsAutomationLocked();
    // When only one of the two is locked, a comes first exactly if b is the locked one.
    if (la != lb) return lb;
    return a.GetName().view() < b.GetName().view();
}

}  // namespace

int32_t VnVstConstructionFlag() noexcept
{
    return g_construction_flag.load();
}

// No exception may escape into the host, so any of them becomes failed. The flag is only ever set
// here, not cleared: the caller starts it as false. The constructor completes even on failure, so
// the destructor runs as usual.
VnVst::VnVst(audioMasterCallback host, bool& failed) : AudioEffectX(host, kSdkPrograms, 0)
{
    try {
        // Allocates the whole list now, so that AddTimeInfoListener, which stops at the same
        // limit, never grows it on the audio thread. The clear() in resume keeps this capacity.
        time_listeners_.reserve(kMaxTimeInfoListeners);
        Construct(failed);
    } catch (...) {
        failed = true;
    }
}

void VnVst::Construct(bool& failed)
{
    ConstructionFlagHold hold;
    app_.SetPlugin(this);
    // Tells the host to save and restore through getChunk and setChunk instead of storing
    // parameter values one by one.
    programsAreChunks(true);
    // Either failure below leaves top_ null for good, which is why the host calls that use it test
    // it first.
    if (!app_.InitInstance()) {
        failed = true;
        return;
    }
    top_ = app_.GetDocument();
    if (top_ == nullptr) {
        failed = true;
        return;
    }
    top_->SetServices(this);
    top_->SetProgram(0);

    // Replaces the 16 programs given to the base class. Without a patch automator there is one
    // program; with one, a project that counts 0 still shows 1, so program 0 is always in range.
    numPrograms = top_->HasPatchAutomatorInChain() ? std::max(top_->GetProgramCount(), 1) : 1;
    cEffect.numPrograms = numPrograms;

    for (ExportedParameter* p : top_->CreateVstParameters()) {
        if (p == nullptr || p->IsPrivate()) continue;
        parameters_.push_back(std::make_unique<param_info_new>(p));
    }
    // Sorting has to come before Bind: the position in this vector becomes the host's parameter
    // index, and GetParameterObject looks parameters up by it. Equal entries keep the project's
    // order, so the indices come out the same for the same project.
    std::stable_sort(parameters_.begin(), parameters_.end(),
                     [](const auto& a, const auto& b) { return SortsBeforeForHost(*a, *b); });
    for (size_t i = 0; i < parameters_.size(); ++i) parameters_[i]->Bind(this, static_cast<int32_t>(i));
    numParams = static_cast<int32_t>(parameters_.size());
    cEffect.numParams = numParams;

    setNumInputs(top_->CountAudioPlugs(DR_IN));
    setNumOutputs(top_->CountAudioPlugs(DR_OUT));
    canMono(top_->GetCanMono());
    canProcessReplacing(true);
    hasVu(false);
    hasClip(false);
    isSynth((top_->GetPluginFlags() & PROJECT_IS_SYNTH) != 0);

    // processReplacing takes its channel counts from these arrangements, so they start out
    // matching the pin counts of the project.
    allocateArrangement(&input_arrangement_, cEffect.numInputs);
    allocateArrangement(&output_arrangement_, cEffect.numOutputs);
    if (input_arrangement_) input_arrangement_->type = SpeakerArrangementTypeForChannels(cEffect.numInputs);
    if (output_arrangement_) output_arrangement_->type = SpeakerArrangementTypeForChannels(cEffect.numOutputs);

    // Sets the has-editor flag.
    editor_ = std::make_unique<vn_vst_editor>(this, *top_);
    setEditor(editor_.get());

    // Reached only with a loaded project; the early returns above leave the instance out of the
    // list, while the destructor calls Remove in either case.
    LiveInstanceList::Instance().Add(this);
    setUniqueID(static_cast<int32_t>(WideToFourCharCode(top_->GetUniqueIdText())));
}

// Leaves the shared list first, so that another instance's idle call no longer finds this one,
// then stops audio. In both branches the editor goes before the project.
VnVst::~VnVst()
{
    LiveInstanceList::Instance().Remove(this);
    suspend();
    // After a time-out the audio thread may still be inside the engine: it
    // is then left built (and leaked with its document) rather than torn
    // down under the running thread.
    if (busy_.load()) {
        app_.ReleaseForUnsafeShutdown();
        DeleteEditor();
    } else {
        app_.StopEngineIfRootExists();
        DeleteEditor();
        app_.DeleteDocument();
    }
    top_ = nullptr;
    while (!parameters_.empty()) parameters_.pop_back();
    deallocateArrangement(&input_arrangement_);
    deallocateArrangement(&output_arrangement_);
}

// Works on a copy with the same comparison as Construct, so the caller's list keeps its order.
std::vector<param_info_new*> VnVst::SortForHost(const std::vector<param_info_new*>& list)
{
    std::vector<param_info_new*> out = list;
    std::stable_sort(out.begin(), out.end(),
                     [](const param_info_new* a, const param_info_new* b) { return SortsBeforeForHost(*a, *b); });
    return out;
}

intptr_t VnVst::CallHost(int32_t opcode, intptr_t index, intptr_t value, void* ptr, float opt)
{
    if (audioMaster == nullptr) return 0;
    return audioMaster(&cEffect, opcode, index, value, ptr, opt);
}

// effOpen asks for idle calls and still goes on to the base class; the two idle opcodes end here.
// effIdle returns 1 because a VST 2 host repeats that call until it gets 0, which is what fxIdle
// would answer.
intptr_t VnVst::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    switch (opcode) {
    case effOpen:
        needIdle();
        break;
    case effIdle:
        HostIdle();
        return 1;
    case effEditIdle:
        HostIdle();
        return 0;
    default:
        break;
    }
    return AudioEffectX::dispatcher(opcode, index, value, ptr, opt);
}

// An editor the host left open closes here, before the project it shows.
void VnVst::DeleteEditor()
{
    // The base class lets go of its pointer before the editor is destroyed.
    setEditor(nullptr);
    editor_.reset();
}

// Both idle calls serve the shared timer and then the open editor, so
// that what the idle turn changed shows at once; hosts differ in which of
// the two they send while an editor is open.
void VnVst::HostIdle()
{
    // Comes first, so that the editor's idle turn below already shows the new program.
    ApplyPendingProgram();
    LiveInstanceList::Instance().Tick();
    if (editor_) editor_->idle();
}

// ---- processing ----

void VnVst::setSampleRate(float rate)
{
    // Modules turn the rate into sample counts: a rate no audio runs at
    // (not finite, not positive, above 10 MHz) is no rate and changes nothing.
    if (!(rate > 0.0f && rate <= kMaxSampleRate)) return;
    if (rate == sampleRate) return;
    sampleRate = rate;
    settings_changed_ = true;
}

// Like a new sample rate, a new size is only noted here; the engine is rebuilt for it at the next
// resume. Repeating the current size causes no rebuild.
void VnVst::setBlockSize(int32_t size)
{
    if (size == blockSize) return;
    blockSize = size;
    settings_changed_ = true;
}

// Polls up to 400 times and returns whether the audio thread is out. With a pause of 5 ms that is
// about 2 seconds; with 0 it only yields the time slice. Callers clear running_ first, otherwise
// the next block could enter the engine right after this returns true.
bool VnVst::WaitWhileBusy(int pause_ms)
{
    for (int i = 0; i < kBusyWaits && busy_.load(); ++i) vn::win::Sleep(static_cast<uint32_t>(pause_ms));
    return !busy_.load();
}

void VnVst::resume()
{
    running_.store(false);
    const bool idle = WaitWhileBusy(0);
    if (!idle) vn::win::ShowMessageBox(u"Timeout during resume()", {}, vn::win::MB_OK | vn::win::MB_ICONSTOP);
    ApplyPendingProgram();
    // The engine is rebuilt only once the audio thread is known to be out.
    if (settings_changed_ && idle) {
        // The listeners were registered by the engine that goes here, so the list and its flag are
        // emptied with it; otherwise processReplacing could call into modules that no longer
        // exist.
        app_.StopEngineIfRootExists();
        settings_changed_ = false;
        want_time_info_.store(false);
        time_listeners_.clear();
    }
    app_.SetSampleRate(sampleRate);
    if (idle) {
        // The list belongs to the host and was meant for a block before the restart, so it must
        // not be read later.
        pending_events_ = nullptr;
        midi_in_.Clear();  // a restart begins with All Notes Off, not old notes
    }
    if (top_ && top_->HasMidiPlug(DR_IN)) wantEvents(1);
    // With the audio thread still inside and no engine present, none is started and running_ stays
    // false.
    if (!idle && !app_.GetAudioMaster()) return;
    app_.StartAndAttach();
    if (idle && app_.GetAudioMaster() && vst_in_ && vst_out_)
        vst_in_->GetMidiOutput().SendShortMsg(vst_out_->sample_clock, kAllNotesOffMessage);
    replacing_.store(true);
    // Set last: once the audio thread reads true, it also sees everything prepared above. Without
    // an engine it stays false, and blocks return at once.
    if (app_.GetAudioMaster()) running_.store(true);
}

// Clears running_ before waiting, so no new block enters the engine. The engine is paused, not
// destroyed; only resume, after a changed setting, or the destructor stops it.
void VnVst::suspend()
{
    running_.store(false);
    if (!WaitWhileBusy(5))
        vn::win::ShowMessageBox(u"Timeout during suspend()", {}, vn::win::MB_OK | vn::win::MB_ICONSTOP);
    app_.PauseEngine();
}

// Keeps only the pointer. The host holds the list valid until the block that follows, and
// processReplacing drops it once that block is done.
int32_t VnVst::processEvents(VstEvents* events)
{
    pending_events_ = events;
    return 1;
}

// The accumulating call of VST 2 takes the same path as the replacing one; only replacing_, read
// through IsReplacing, tells them apart.
void VnVst::process(float** inputs, float** outputs, int32_t frames)
{
    replacing_.store(false);
    processReplacing(inputs, outputs, frames);
}

void VnVst::processReplacing(float** inputs, float** outputs, int32_t frames)
{
    // Cleared however the block ends: an exception that the entry catches
    // must not leave suspend waiting for a block that is over.
    struct BusyScope {
        std::atomic<bool>& busy;
        // Raised before running_ is read, while resume and suspend clear running_ before they read
        // busy_. In that order at least one side sees the other; swapped, this thread could pass
        // the test and enter just as resume finds busy_ false.
        explicit BusyScope(std::atomic<bool>& flag) : busy(flag) { busy.store(true); }
        ~BusyScope() { busy.store(false); }
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;
    } busy_scope(busy_);
    // The engine is looked at only once it is known to run: resume and
    // suspend replace it only after they have seen this thread out.
    if (!running_.load()) return;
    VnAudioMaster* master = app_.GetAudioMaster();
    if (master && vst_in_ && vst_out_ && frames > 0) {
        const int output_count = output_arrangement_ ? output_arrangement_->numChannels : 0;
        vst_out_->SetHostBuffers(outputs, output_count);
        vst_in_->SetHostBuffers(inputs, input_arrangement_ ? input_arrangement_->numChannels : 0, frames, outputs,
                                output_count);
        // The host is asked only when an automator listens. If it returns null, the listeners get
        // no update for this block.
        if (want_time_info_.load()) {
            if (const VstTimeInfo* info = getTimeInfo(kTimeInfoRequest))
                for (ug_patch_automator* listener : time_listeners_) listener->UpdateTransport(*info);
        }
        // A backlog from earlier blocks is delivered even when the host sent nothing new. This has
        // to precede Process, which moves sample_clock on: here the clock still marks the start of
        // the block.
        if (pending_events_ || midi_in_.HasBacklog())
            midi_in_.Deliver(pending_events_, vst_in_->GetMidiOutput(), vst_out_->sample_clock);
        master->Process(frames);
        pending_events_ = nullptr;
        if (!vst_out_->GetMidiFifo().IsEmpty()) {
            BuildMidiOutput(frames);
            if (midi_out_.Count() > 0) sendVstEventsToHost(midi_out_.Events());
        }
    }
}

// Turns the engine's timed MIDI records into host events with offsets into the block just run. The
// clock already stands at the block's end, so the start is found by going back. With the clock at
// 1536 and 512 frames, the start is 1024 and a record at 1030 gets offset 6. One at 1536 gets 512,
// stays in the fifo, and has offset 0 in the next block.
void VnVst::BuildMidiOutput(int32_t frames)
{
    midi_out_.Clear();
    MidiByteFifo& fifo = vst_out_->GetMidiFifo();
    const uint32_t block_start = vst_out_->sample_clock - static_cast<uint32_t>(frames);
    while (!fifo.IsEmpty() && midi_out_.Count() < static_cast<size_t>(kMidiOutEvents)) {
        const int32_t offset = ClockDistance(fifo.PeekTime(), block_start);
        if (offset >= frames) break;
        MidiByteFifo::Record r;
        const int skip = fifo.Read(r);
        const uint8_t* bytes = r.data1;
        int length = r.size1;
        // A record can come in two pieces; they are joined in the scratch buffer, so 10 and 5
        // bytes become one message of 15. Both limits keep the copy within its 64 bytes.
        if (r.data2 && r.size2 > 0) {
            const int first = std::min(r.size1, kMidiScratchBytes);
            std::memcpy(sysex_scratch_, r.data1, static_cast<size_t>(first));
            const int second = std::min(r.size2, kMidiScratchBytes - first);
            std::memcpy(sysex_scratch_ + first, r.data2, static_cast<size_t>(second));
            bytes = sysex_scratch_;
            length = first + second;
        }
        // A record left over from an earlier block has a negative offset and is sent at the start
        // of this one: time 1020 against a start of 1024 gives -4, sent as 0.
        const int32_t delta = std::max(offset, 0);
        if (length > 0 && bytes) {
            if (bytes[0] == 0xF0) {
                midi_out_.AddSysex(delta, bytes, length);
            } else {
                midi_out_.AddShort(delta, bytes, length);
            }
        }
        // The record is released only after its bytes were used, since r points into the fifo.
        fifo.Skip(skip);
    }
}

// The synth flag wins over the channel count; otherwise more than two channels on either side,
// such as 2 in and 6 out, makes it a surround effect.
int32_t VnVst::getPlugCategory()
{
    if (top_ && (top_->GetPluginFlags() & PROJECT_IS_SYNTH) != 0) return kPlugCategSynth;
    if (cEffect.numOutputs > 2 || cEffect.numInputs > 2) return kPlugSurroundFx;
    return kPlugCategEffect;
}

// Both sides are tried even if the first is refused, and a refused side falls back to the
// project's own channel count. With 2 inputs, an offer of 1 channel is accepted if the project can
// run mono; otherwise the side is set back to 2 and the call returns false.
bool VnVst::setSpeakerArrangement(VstSpeakerArrangement* input, VstSpeakerArrangement* output)
{
    if (input == nullptr || output == nullptr) return false;
    const bool flexible = top_ && top_->GetCanMono() && cEffect.numInputs < 3;
    bool refused = false;
    auto side = [&](VstSpeakerArrangement*& stored, VstSpeakerArrangement* offered, int32_t count) {
        if (offered->numChannels == count || (flexible && offered->numChannels >= 0)) {
            if (matchArrangement(&stored, offered)) return;
        }
        allocateArrangement(&stored, count);
        if (stored) stored->type = SpeakerArrangementTypeForChannels(count);
        refused = true;
    };
    side(input_arrangement_, input, cEffect.numInputs);
    side(output_arrangement_, output, cEffect.numOutputs);
    return !refused;
}

bool VnVst::getSpeakerArrangement(VstSpeakerArrangement** input, VstSpeakerArrangement** output)
{
    // The host receives the instance's own arrangements, not copies; they stay owned here, and
    // setSpeakerArrangement may replace them.
    if (input) *input = input_arrangement_;
    if (output) *output = output_arrangement_;
    return true;
}

bool VnVst::getOutputProperties(int32_t index, VstPinProperties* properties)
{
    if (properties == nullptr) return false;
    std::memset(properties, 0, sizeof *properties);
    CString name;
    if (!top_ || !top_->GetAudioPlugName(DR_OUT, index, name)) return false;
    const int32_t outs = cEffect.numOutputs;
    // Pairs need an even number of outputs: with 4 and the project's stereo flag each pin is
    // marked stereo, with 3 none is.
    const bool stereo = outs >= 2 && outs % 2 == 0 && (top_->GetPluginFlags() & PROJECT_STEREO_OUTPUTS) != 0;
    properties->flags = stereo ? (kVstPinIsActive | kVstPinIsStereo) : kVstPinIsActive;
    CopyText(name, 63, properties->label, static_cast<int>(sizeof properties->label));
    CopyText(name, 7, properties->shortLabel, static_cast<int>(sizeof properties->shortLabel));
    return true;
}

// ---- parameters and programs ----

vst_parameter* VnVst::GetParameterObject(int32_t index) const
{
    // The one range check for indices from the host; the parameter calls below rely on null for an
    // unknown index.
    if (index < 0 || index >= ParameterCount()) return nullptr;
    return parameters_[static_cast<size_t>(index)].get();
}

void VnVst::setParameter(int32_t index, float value)
{
    vst_parameter* p = GetParameterObject(index);
    // Host values are normalised: a NaN is no value, and nothing reaches the
    // patch from outside 0 to 1.
    if (p == nullptr || std::isnan(value)) return;
    value = std::clamp(value, 0.0f, 1.0f);
    const bool gui = app_.IsGuiThread();
    // A program taken on another thread first, so that the value lands in it.
    if (gui) ApplyPendingProgram();
    // Compared only after the pending program was applied, because that program can change the
    // current value.
    if (value == p->GetValue()) return;
    if (gui) {
        p->SetFromHost(value);
    } else {
        // Queued for the next block; the queue outlives any engine rebuild.
        p->QueueForAudioThread(value, app_.HostParameters());
    }
}

float VnVst::getParameter(int32_t index)
{
    vst_parameter* p = GetParameterObject(index);
    return p ? p->GetValue() : 0.0f;
}

bool VnVst::canParameterBeAutomated(int32_t index)
{
    vst_parameter* p = GetParameterObject(index);
    return p && p->CanBeAutomated() && !p->IsAutomationLocked();
}

// An unknown index gives an empty text, so the host does not read an unset buffer. 31 characters
// and the terminator fill the 32 bytes; the display and label calls work alike.
void VnVst::getParameterName(int32_t index, char* text)
{
    vst_parameter* p = GetParameterObject(index);
    CopyText(p ? p->GetName() : CString(), 31, text, kNameBytes);
}

void VnVst::getParameterDisplay(int32_t index, char* text)
{
    vst_parameter* p = GetParameterObject(index);
    CopyText(p ? p->GetDisplay() : CString(), 31, text, kNameBytes);
}

void VnVst::getParameterLabel(int32_t index, char* text)
{
    vst_parameter* p = GetParameterObject(index);
    CopyText(p ? p->GetLabel() : CString(), 31, text, kNameBytes);
}

// Adds up the losses of the MIDI intake, the output module and the engine's event pool, and
// reports once per instance.
void VnVst::ReportLostEvents()
{
    if (reported_lost_events_) return;
    uint64_t lost = midi_in_.LostCount();
    if (vst_out_) lost += vst_out_->LostMidiCount();
    if (VnAudioMaster* master = app_.GetAudioMaster()) lost += master->GetEventPool()->RefusedCount();
    if (lost == 0) return;
    // Set before the message box opens: the box runs a message loop, and an idle call arriving in
    // it would otherwise open a second one.
    reported_lost_events_ = true;
    CString text;
    text.Format(u"More MIDI arrived in one block than the plug-in can hold: %d messages or events were lost.",
                static_cast<int>(std::min<uint64_t>(lost, INT32_MAX)));
    vn::win::ShowMessageBox(text.view(), u"vn_vst", vn::win::MB_OK | vn::win::MB_ICONEXCLAMATION);
}

void VnVst::BindEngine(VnAudioMaster* master)
{
    for (auto& p : parameters_) p->BindEngine(master);
}

void VnVst::OnPatchParameterChanged(int32_t hostIndex, float value, ParameterChangeOrigin origin)
{
    if (hostIndex < 0 || hostIndex >= ParameterCount()) return;
    parameters_[static_cast<size_t>(hostIndex)]->OnPatchParameterChanged(value, origin);
}

void VnVst::AddTimeInfoListener(ug_patch_automator* listener)
{
    if (listener == nullptr || time_listeners_.size() >= kMaxTimeInfoListeners) return;
    time_listeners_.push_back(listener);
    // Raised after the listener is in the list, so that the transport is asked for only when
    // someone receives it.
    want_time_info_.store(true);
}

// Records the number only; the patches are not touched. A number out of range is ignored, so
// current_program_ always names an existing program.
void VnVst::SetCurrentProgram(int program) noexcept
{
    if (program >= 0 && program < numPrograms) current_program_.store(program);
}

void VnVst::SetPluginCurrentProgram(int32_t program)
{
    SetCurrentProgram(program);
}

// Selecting the current program again does nothing.
void VnVst::setProgram(int32_t program)
{
    if (program < 0 || program >= numPrograms || program == current_program_.load()) return;
    // Stored before pending_gui_program_, because ApplyPendingProgram drops a pending program that
    // differs from the current one. It also lets getProgram answer with the new number at once.
    current_program_.store(program);
    if (app_.IsGuiThread()) {
        if (top_) top_->SetProgram(program);
    } else {
        program_parameter_.QueueProgram(program, app_.HostParameters());
        // The GUI side follows on its next turn.
        pending_gui_program_.store(program);
    }
}

// The exchange takes a pending program exactly once. If the current program has moved on since,
// the request is stale: with 3 pending and a later MIDI change to 5, the 3 is dropped.
void VnVst::ApplyPendingProgram()
{
    const int32_t program = pending_gui_program_.exchange(-1);
    if (program >= 0 && top_ && program == current_program_.load()) top_->FollowAudioProgram(program);
}

void VnVst::ChangeProgramOnAudioThread(int32_t program) noexcept
{
    if (top_) top_->ChangeProgramOnAudioThread(program);
}

void VnVst::getProgramName(char* text)
{
    getProgramNameIndexed(0, current_program_.load(), text);
}

// The category is ignored. 23 characters and the terminator fill the 24 bytes.
bool VnVst::getProgramNameIndexed(int32_t /*category*/, int32_t index, char* text)
{
    if (text == nullptr) return false;
    CopyText(top_ ? top_->GetProgramNameIndexed(index) : CString(), kProgramBytes - 1, text, kProgramBytes);
    return true;
}

void VnVst::setProgramName(char* name)
{
    if (name == nullptr || top_ == nullptr) return;
    // The length limit bounds the read if the host's text has no terminator.
    top_->SetProgramName(CString(AnsiToWString(std::string_view(name, strnlen(name, 1024)))));
}

bool VnVst::copyProgram(int32_t destination)
{
    if (top_ == nullptr || destination < 0 || destination >= numPrograms) return false;
    top_->CopyCurrentProgram(destination, destination);
    return true;
}

int32_t VnVst::getChunk(void** data, bool isPreset)
{
    // Cleared first, so that a call returning 0 for lack of a project leaves no stale pointer with
    // the host.
    if (data) *data = nullptr;
    if (data == nullptr || top_ == nullptr) return 0;
    return top_->GetChunk(data, isPreset);
}

int32_t VnVst::setChunk(void* data, int32_t size, bool isPreset)
{
    if (data == nullptr || size <= 0 || top_ == nullptr) return 0;
    return top_->SetChunk(data, size, isPreset);
}

bool VnVst::getEffectName(char* text)
{
    CopyText(top_ ? top_->GetTitle() : CString(), 31, text, kNameBytes);
    return text != nullptr;
}

bool VnVst::getVendorString(char* text)
{
    CString vendor = top_ ? top_->GetVendor() : CString();
    // A project without a vendor gets the product word and the web address, 7 + 1 + 18 = 26
    // characters, which fit the 31 available.
    if (vendor.GetLength() == 0) vendor = CString::FromUtf8(std::string(kProductWord) + " " + kMakerWebAddress);
    CopyText(vendor, kNameBytes - 1, text, kNameBytes);
    return text != nullptr;
}

bool VnVst::getProductString(char* text)
{
    CopyText(top_ ? top_->GetProduct() : CString(), kNameBytes - 1, text, kNameBytes);
    return text != nullptr;
}

// By VST 2 convention 1 means yes, -1 no and 0 not known. The MIDI answers follow the plugs of the
// loaded project, so they can differ between projects. At most 256 bytes of the question are read.
int32_t VnVst::canDo(char* text)
{
    if (text == nullptr) return 0;
    const std::string_view t(text, strnlen(text, 256));
    if (t == "receiveVstMidiEvent") return top_ && top_->HasMidiPlug(DR_IN) ? 1 : -1;
    if (t == "sendVstMidiEvent") return top_ && top_->HasMidiPlug(DR_OUT) ? 1 : -1;
    if (t == "sendVstTimeInfo") return top_ && (top_->GetPluginFlags() & PROJECT_SENDS_TIME_INFO) != 0 ? 1 : -1;
    return 0;
}
