#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "document/VstTimeSnapshot.h"
#include "engine/MidiByteFifo.h"
#include "engine/midi_output.h"
#include "engine/ug_module.h"
#include "platform/vst2/VstEventsBuffer.h"
#include "platform/win/Thread.h"
#include "registry/ModuleTypeRecord.h"

class LoadedVstPlugin;
class parameter_vst;

// "VST Plugin", processing side: feeds the module's audio inputs and the MIDI
// of "MIDI In" through a hosted VST 2 plug-in and writes its audio and MIDI
// to the outputs. The plug-in belongs to the document module, which lends
// it before the graph is built. With "MIDI Automation" on, MIDI controllers
// assigned to the plug-in's parameters drive them instead of reaching it.
//
// One "Signal in" per plug-in input and one "Signal Out" per output (the
// document module repeats the pins), so the plugs are MIDI In, Channel, MIDI
// Out, the inputs, the outputs, then the four settings.
class ug_vst_plugin : public ug_module<ug_vst_plugin> {
public:
    enum Pin {
        PN_MIDI_IN,
        PN_CHANNEL,
        PN_MIDI_OUT,
        PN_SIGNAL_IN,
        PN_SIGNAL_OUT,
        PN_PROCESS_REPLACING_FIX,
        PN_DATA_ALIGNMENT_FIX,
        PN_MIDI_AUTOMATION,
        PN_CONTROLS_ON_PANEL,
        PN_COUNT
    };
    static constexpr const char* kClassName = "ug_vst_plugin";
    static constexpr auto Pins()
    {
        using M = ug_vst_plugin;
        return std::array{
            ModulePin<M>{
                PN_MIDI_IN, {.name = u"MIDI In", .datatype = DT_MIDI, .notes = u"MIDI Input Plug"}, &M::midi_input_},
            ModulePin<M>{PN_CHANNEL,
                         {.name = u"Channel",
                          .datatype = DT_ENUM,
                          .default_text = u"-1",
                          .enum_list = kMidiChannelEnumList,
                          .flags = IO_AUDIO_NONLINEAR | IO_IGNORE_PATCH_CHANGE,
                          .notes = u"MIDI Channel"},
                         &M::channel_},
            ModulePin<M>{PN_MIDI_OUT,
                         {.name = u"MIDI Out", .direction = DR_OUT, .datatype = DT_MIDI, .notes = u"MIDI Output Plug"},
                         &M::midi_out_},
            ModulePin<M>{PN_SIGNAL_IN,
                         {.name = u"Signal in",
                          .datatype = DT_FSAMPLE,
                          .default_text = u"0",
                          .flags = IO_VARIABLE_PIN | IO_AUDIO_NONLINEAR}},
            ModulePin<M>{
                PN_SIGNAL_OUT,
                {.name = u"Signal Out", .direction = DR_OUT, .datatype = DT_FSAMPLE, .flags = IO_VARIABLE_PIN}},
            Setting(PN_PROCESS_REPLACING_FIX, u"ProcessReplacing Fix",
                    u"Some Plugins malfunction in 'ProcessReplacing' mode. This works around the 'bug'",
                    &M::replacing_fix_),
            Setting(PN_DATA_ALIGNMENT_FIX, u"Data Alignment Fix",
                    u"Some Plugins expect audio aligned in memory. This fixes the problem (with some performance "
                    u"overhead)",
                    &M::alignment_fix_),
            Setting(PN_MIDI_AUTOMATION, u"MIDI Automation",
                    u"Enables Automation of incoming MIDI to plugin's paramters", &M::midi_automation_),
            Setting(PN_CONTROLS_ON_PANEL, u"Controls On Panel", u"", &M::controls_on_panel_),
        };
    }
    static constexpr ModuleTypeRecord kType{u"VST Plugin", NAME_VST_PLUGIN, GROUP_HIDDEN,
                                            MI_UNUSED_BIT3 | MI_PANEL_GUI | MI_STRUCTURE_VIEW, &CreateInstance};

    // Frames of the aligned mode's grid: the plug-in is always called with
    // this many there.
    static constexpr int kAlignedFrames = 32;
    // Bytes of the queue that holds a sub-block's MIDI for the plug-in.
    static constexpr int kMidiQueueBytes = 1 << 14;

    // GUI thread, before the graph is built: the document module's plug-in
    // and parameters (not owned; they outlive this object).
    void SetPlugin(LoadedVstPlugin* plugin, const std::vector<parameter_vst*>& parameters);
    LoadedVstPlugin* GetPlugin() const noexcept { return plugin_; }

    void Open() override;
    void Close() override;
    void Process(int offset, int count) noexcept override;
    void HandleEvent(VarnolaEvent* e) noexcept override;
    void HandleUiNotify(int code, int value) noexcept override;
    void OnPlugStateChange(uint32_t time, Connector* from, int state) noexcept override;

    // The plug-in's MIDI for the "MIDI Out" pin, at the sample clock plus
    // each event's delta. Audio thread, inside a process call.
    void SendMidiFromPlugin(const VstEvents* events) noexcept;
    // Audio thread: the engine's time information; it is also kept for
    // TimeFromOtherThread.
    VstTimeInfo* GetTime(int32_t filter) noexcept;
    // Audio thread: audioMasterSetTime passed to the plug-in's own host.
    intptr_t SetTime(VstTimeInfo* info) noexcept;
    // Any thread: the last time information given on the audio thread.
    bool TimeFromOtherThread(VstTimeInfo& out) const noexcept { return time_snapshot_.Read(out); }
    // Any thread: true on the audio thread while the plug-in is being run.
    bool InPluginCall() const noexcept
    {
        return in_plugin_call_.load(std::memory_order_relaxed) &&
               audio_thread_.load(std::memory_order_relaxed) == vn::win::GetCurrentThreadId();
    }
    // Any thread: the engine's sample rate once opened, else 0.
    int32_t OpenedSampleRate() const noexcept { return opened_rate_.load(std::memory_order_relaxed); }
    // MIDI messages for the plug-in that found no room (any thread).
    uint32_t LostMidiCount() const noexcept { return lost_midi_.load(std::memory_order_relaxed); }

    // Controller-table rebuild on this notification code.
    static constexpr int kControllerAssignmentsChanged = 8;

private:
    static constexpr ModulePin<ug_vst_plugin> Setting(int id, const char16_t* name, const char16_t* notes,
                                                      bool ug_vst_plugin::*member)
    {
        return {id,
                {.name = name, .datatype = DT_BOOL, .default_text = u"0", .flags = IO_MINIMISED, .notes = notes},
                member};
    }

    void ChooseProcessFunction() noexcept;
    void SortMidi(int count) noexcept;
    // True when a parameter assigned to controller n would take this value.
    bool ControllerIsUsed(int n, int16_t rpn, int16_t nrpn) const noexcept;
    void QueueForPlugin(uint32_t time, const VarnolaEvent& e) noexcept;
    void FillEvents(uint32_t start, int frames) noexcept;
    void CallPlugin(float** inputs, float** outputs, int frames, bool replacing) noexcept;
    void BuildControllerTable() noexcept;
    void ApplyController(int n, int value) noexcept;
    void NoteLostMidi() noexcept;

    template <bool Replacing>
    void ProcessDirect(int offset, int count) noexcept;
    template <bool Replacing>
    void ProcessAligned(int offset, int count) noexcept;
    void ProcessSilenceThenSleep(int offset, int count) noexcept;

    // Pin values.
    uint8_t midi_input_ = 0;
    int16_t channel_ = -1;  // -1 all, 0..15 = channel 1..16
    midi_output midi_out_;
    bool replacing_fix_ = false;
    bool alignment_fix_ = false;
    bool midi_automation_ = false;
    bool controls_on_panel_ = false;

    LoadedVstPlugin* plugin_ = nullptr;  // the document module's
    std::vector<parameter_vst*> parameters_;

    // Audio plugs and the arrays handed to the plug-in: one entry per plug-in
    // channel; channels without a plug read silence or write into scratch.
    std::vector<float*> input_base_;
    std::vector<float*> output_base_;
    std::vector<float*> input_call_;
    std::vector<float*> output_call_;
    std::vector<float> silence_;
    std::vector<float> scratch_;
    int plugin_inputs_ = 0;
    int plugin_outputs_ = 0;

    // Aligned mode: 64 floats per channel; inputs gather at the start,
    // outputs come 32 floats in.
    std::vector<std::array<float, 2 * kAlignedFrames>> input_stage_;
    std::vector<std::array<float, 2 * kAlignedFrames>> output_stage_;
    int gathered_ = 0;
    int read_position_ = kAlignedFrames;

    MidiByteFifo midi_queue_;
    VstEventsBuffer events_{1};
    std::vector<uint8_t> wrap_scratch_;  // a message that wraps the queue's end, whole

    // MIDI automation: per controller number the parameters it may drive,
    // laid out in one array (entries of controller n from start[n] to
    // start[n + 1]); capacity fixed at open.
    std::array<uint32_t, 129> controller_start_{};
    std::vector<parameter_vst*> controller_entries_;
    int16_t rpn_ = -1;  // current numbers as the controller events set them
    int16_t nrpn_ = -1;
    int16_t scan_rpn_ = -1;  // the same, as the MIDI sorting has seen them so far
    int16_t scan_nrpn_ = -1;

    VstTimeSnapshot time_snapshot_;
    std::atomic<vn::win::ThreadId> audio_thread_{0};
    std::atomic<bool> in_plugin_call_{false};
    std::atomic<int32_t> opened_rate_{0};
    std::atomic<uint32_t> lost_midi_{0};
    bool lost_midi_reported_ = false;
};

static_assert(PinTableIsValid(ug_vst_plugin::Pins(), ug_vst_plugin::PN_COUNT));
