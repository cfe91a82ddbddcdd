#pragma once
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/EventProcessor.h"
#include "engine/PinDescription.h"
#include "engine/UPlug.h"

class VnAudioMaster;

class CString;
class Refreshable;
class ULookup;
class ULookup_Integer;
class ug_container;
class my_input_stream;

// Module flags (the EventProcessor flag word).
enum ModuleFlags : uint32_t {
    UGF_IO_MODULE = 0x1,
    UGF_TAKES_VOICES = 0x2,
    UGF_POLYPHONIC = 0x4,
    UGF_VOICE_MARK_UP = 0x8,
    UGF_VOICE_MARK_DOWN = 0x10,
    UGF_NOTE_SOURCE = 0x20,
    UGF_BARRIER = 0x40,
    UGF_OPEN = 0x100,
    UGF_NEVER_SUSPEND = 0x200,
    UGF_DRUM_TRIGGER = 0x400,
    UGF_SORTS_EARLY = 0x2000,
    UGF_STAR_MARKER = 0x4000,
    // Wired to the patch automator's hidden MIDI output when the graph is built.
    UGF_AUTOMATOR_MIDI_IN = 0x40000,
    UGF_PARAMETER_WATCHER = 0x80000,
    UGF_VOICE_GENERATOR = 0x100000,
    UGF_VOICE_MUTE = 0x200000,
    // Reads its audio inputs only through their buffer slots, and only the
    // samples of the call in its process routine: an input may then point
    // straight into a host buffer for one sub-block.
    UGF_READS_INPUT_IN_CALL = 0x400000,
};

// Sort orders while the graph is sorted.
enum : int32_t { SORT_UNPLACED = -1, SORT_ON_PATH = -2 };

// Base of every processing module: its plugs, its place in the graph, the
// process function that makes its samples, and the loop that interleaves that
// function with the module's timed events.
class ug_base : public EventProcessor {
public:
    using ProcessFunc = void (ug_base::*)(int offset, int count) noexcept;
    using ScheduledCall = void (*)(ug_base* module);

    ug_base();
    ~ug_base() override;

    // --- EventProcessor operations ---
    void ReceiveMessage(int id, my_input_stream& stream) override;
    void Process(int offset, int count) noexcept override;  // audio thread
    void HandleUiNotify(int code, int value) noexcept override;
    void HandleEvent(VarnolaEvent* e) noexcept override;

    // --- module operations ---
    virtual ug_base* Create() = 0;
    virtual ug_base* Clone();
    virtual void PatchChange(uint32_t /*time*/, int /*patch*/) noexcept {}
    virtual void Suspend() noexcept;
    virtual void Resume() noexcept;
    // Resume for a voice that starts at `time`: the module processes from
    // that sample, so the host's block boundaries do not shift it.
    void ResumeFrom(uint32_t time) noexcept;
    virtual void OnPlugStateChange(uint32_t /*time*/, Connector* /*from*/, int /*state*/) noexcept {}
    virtual void ListPins(PinList& /*pins*/) {}
    virtual void Open();
    virtual void Close();
    virtual void HandleMessage(int id, my_input_stream& stream);
    virtual bool RequiresPolyphony() const;
    virtual void PropagateVoiceDownstream();
    virtual void PropagateVoiceUpstream();
    virtual void PropagateGroupDownstream(int id);
    virtual void PropagateGroupUpstream(int id);
    virtual void SetupPlugs();
    virtual void BindPlugVariable(int /*pin_id*/, UPlug* /*plug*/) {}
    virtual void ConnectClone(ug_base* source, const std::vector<std::pair<ug_base*, ug_base*>>& lookup);
    virtual void MidiProgramChange(int /*channel*/, int /*program*/) noexcept {}
    virtual bool CanSleep() const { return !HasEvents(); }
    // Name used in messages when the module has no document object.
    virtual const char* GetClassName() const { return "ug_base"; }

    // --- plugs (GUI thread) ---
    void AddPlug(UPlug* plug);
    // GUI thread; throws std::invalid_argument when out of range. The audio
    // thread uses PlugAt and TransmitPinState, which never throw.
    UPlug* GetPlug(int index) const;
    UPlug* PlugAt(int index) const noexcept;  // null when out of range
    UPlug* GetPlugById(int id) const noexcept;
    UPlug* GetPlugByName(std::u16string_view name);
    int GetPlugCount() const noexcept { return static_cast<int>(plugs.size()); }
    void CreateAllPlugBuffers();
    void CreatePlugsFromPinList();
    // Builds a module the engine creates itself from its own pin list.
    void BuildFromPinList();
    // Audio thread: asks the document twin to refresh, once until it has.
    void RequestGuiRefresh();
    // The document module's title, or the processing class name.
    std::u16string GetModuleName() const;

    // --- values and events ---
    // Audio thread (GUI thread while the graph is built): a value for an
    // input, in time order; refused when the event pool is full.
    void QueuePinEvent(uint32_t time, int pin, int datatype, const void* bytes1, int size1,
                       const void* bytes2 = nullptr, int size2 = 0) noexcept;
    void SendPinData(uint32_t time, UPlug* output, int size, const void* bytes) noexcept;
    void SendPlugValue(uint32_t time, UPlug* output) noexcept;  // output may be null
    // Announces a stream state on an output pin; nothing when there is no such plug.
    void TransmitPinState(int pin, uint32_t time, int state) noexcept;
    void SendPendingOutputs();
    void ScheduleCall(uint32_t time, ScheduledCall function);
    // Drops the queued calls of a function on this module.
    void CancelScheduledCalls(ScheduledCall function) noexcept;
    // Writes a pin-value event's bytes into the pin's value (audio thread).
    virtual void SetPinValueFromEvent(const VarnolaEvent* e);
    void PostUiNotify(int code, int value);
    void ShowMessage(std::u16string_view text, int type = 0);
    // The parts are sent one after the other: nothing is built, so the audio
    // thread may report without allocating (after Open).
    void ShowMessage(std::initializer_list<std::u16string_view> parts, int type = 0);

    // --- process functions ---
    void ProcessNothing(int offset, int count) noexcept;
    void TrySleep(int offset, int count) noexcept;
    void SleepIfNoEvents(int offset, int count) noexcept;
    void ResetStaticCount();
    template <class T>
    void SetProcessFunction(void (T::*f)(int, int) noexcept) noexcept
    {
        process_function = static_cast<ProcessFunc>(f);
        group_process = nullptr;
    }
    // A process routine and the routine that runs it for several modules of
    // this kind side by side (GroupProcessFunc).
    template <class T>
    void SetProcessFunction(void (T::*f)(int, int) noexcept, GroupProcessFunc group) noexcept
    {
        process_function = static_cast<ProcessFunc>(f);
        group_process = group;
    }
    ProcessFunc GetProcessFunction() const noexcept { return process_function; }

    // --- queries ---
    ug_container* GetParentContainer() const noexcept { return parent_container; }
    ug_base* GetCloneOriginal() const noexcept { return clone_source; }
    void SetPolyphonic(bool on) noexcept;
    bool UsesStarMarker() const noexcept { return (flags & UGF_STAR_MARKER) != 0; }
    float GetSampleRate() const noexcept;
    int GetBlockPosition() const noexcept;
    int GetBlockSize() const noexcept;
    ug_base* GetFirstDownstreamModule() const;

    // Tables shared by name within the plug-in instance (GUI thread, while the
    // graph is built). A table that is not initialised is filled by the caller;
    // a changed size tag makes it refill.
    void GetSharedLookup(const CString& name, std::shared_ptr<ULookup>& table, int size_tag, int entry_count = -1);
    void GetSharedIntegerLookup(const CString& name, std::shared_ptr<ULookup_Integer>& table, int size_tag,
                                int entry_count = -1);
    std::shared_ptr<ULookup> GetInterpolationTable();
    bool IsIdle() const noexcept { return idle != 0; }
    VnAudioMaster* AudioMaster() const noexcept;

    // --- graph (GUI thread, engine stopped) ---
    static void ConnectPlugs(UPlug* from, UPlug* to);
    void MakePolyphonicIfMarked();
    ug_base* FindSortStart();
    int CalcDepth(std::vector<ug_base*>& path);
    void CheckUpstream(std::vector<ug_base*>& work);
    void PlaceUpstream(std::vector<ug_base*>& work);
    void ResetSortScan() noexcept
    {
        sort_scan_plug_ = sort_scan_wire_ = 0;
        sort_scan_deepest_ = -4;
    }
    // Voice 0 of a voice generator's container: the per-voice module's wires
    // into shared modules go through voice mutes and adders.
    void InsertVoiceMutes();
    void SetupClone(ug_base* copy);
    void CopyPlugsFrom(ug_base* source);

    int32_t voice_number = -1;
    std::vector<UPlug*> plugs;  // owned, in pin index order
    ug_container* parent_container = nullptr;
    ug_container* patch_parameter_container = nullptr;
    ug_base* clone_source;
    ug_base* next_clone = nullptr;
    ProcessFunc saved_process_function = nullptr;
    int static_count = 0;
    Refreshable* document_object = nullptr;  // the document module; not owned

private:
    std::u16string message_name_;  // GetModuleName() taken at Open, for messages from the audio thread

public:
protected:
    ProcessFunc process_function;
    // From HandleEvent, for the event it was given: queues that event again
    // at `time` (later than the clock) instead of its being released, so a
    // module that times itself keeps one event rather than taking a new one
    // from the pool each time.
    void RepostHandledEvent(VarnolaEvent* e, uint32_t time) noexcept;

private:
    // Where PlaceUpstream's scan of the outputs stopped, and the deepest
    // sort order it found before that (one sort only).
    size_t sort_scan_plug_ = 0;
    size_t sort_scan_wire_ = 0;
    int sort_scan_deepest_ = -4;
    bool resuming_ = false;
    uint32_t resume_time_ = 0;
    void CallProcess(int offset, int count) noexcept { (this->*process_function)(offset, count); }
    void ProcessAroundEvents(int offset, int count) noexcept;
    VarnolaEvent* reposted_ = nullptr;  // the handled event that HandleEvent queued again
};
