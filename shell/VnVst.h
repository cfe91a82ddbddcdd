#pragma once
// The plug-in object: answers every host call of one instance. Built by the
// library's entry; the host deletes it through effClose.
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "parameters/dsp_patch_services.h"
#include "platform/vst2/AudioEffectX.h"
#include "platform/vst2/VstEventsBuffer.h"
#include "shell/CVarnolaAppVST.h"
#include "shell/HostMidiIntake.h"
#include "shell/PluginProject.h"
#include "shell/param_info_patch.h"

class param_info_new;
class vn_vst_editor;
class ug_vst_in;
class ug_vst_out;

class VnVst final : public AudioEffectX, public PluginProjectServices, public dsp_patch_host {
public:
    static constexpr int32_t kSdkPrograms = 16;
    static constexpr int kBusyWaits = 400;
    static constexpr int kMidiScratchBytes = 64;
    // Messages handed to the host in one block; more wait for the next.
    static constexpr int kMidiOutEvents = 8192;
    // Time information the automators follow: tempo, musical position and
    // the transport state.
    static constexpr int32_t kTimeInfoRequest =
        kVstTempoValid | kVstPpqPosValid | kVstTransportPlaying | kVstTransportChanged;
    static_assert(kTimeInfoRequest == 0x603);
    // Control change 123 on channel 1, sent on every resume.
    static constexpr uint32_t kAllNotesOffMessage = 0xB0u | (123u << 8);
    static constexpr float kMaxSampleRate = 10e6f;
    static constexpr size_t kMaxTimeInfoListeners = 256;

    VnVst(audioMasterCallback host, bool& failed);
    ~VnVst() override;

    intptr_t CallHost(int32_t opcode, intptr_t index, intptr_t value, void* ptr, float opt);
    intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) override;

    // Processing.
    void setSampleRate(float rate) override;
    void setBlockSize(int32_t size) override;
    void resume() override;
    void suspend() override;
    int32_t processEvents(VstEvents* events) override;
    void process(float** inputs, float** outputs, int32_t frames) override;
    void processReplacing(float** inputs, float** outputs, int32_t frames) override;
    int32_t getPlugCategory() override;
    bool setSpeakerArrangement(VstSpeakerArrangement* input, VstSpeakerArrangement* output) override;
    bool getSpeakerArrangement(VstSpeakerArrangement** input, VstSpeakerArrangement** output) override;
    bool getOutputProperties(int32_t index, VstPinProperties* properties) override;

    // Parameters and programs.
    void setParameter(int32_t index, float value) override;
    float getParameter(int32_t index) override;
    bool canParameterBeAutomated(int32_t index) override;
    void getParameterName(int32_t index, char* text) override;
    void getParameterDisplay(int32_t index, char* text) override;
    void getParameterLabel(int32_t index, char* text) override;
    void setProgram(int32_t program) override;
    int32_t getProgram() override { return current_program_.load(); }
    void getProgramName(char* text) override;
    bool getProgramNameIndexed(int32_t category, int32_t index, char* text) override;
    void setProgramName(char* name) override;
    bool copyProgram(int32_t destination) override;
    int32_t getChunk(void** data, bool isPreset) override;
    int32_t setChunk(void* data, int32_t size, bool isPreset) override;
    bool getEffectName(char* text) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    int32_t canDo(char* text) override;
    int32_t fxIdle() override { return 0; }
    bool beginSetProgram() override { return false; }
    bool endSetProgram() override { return false; }

    // PluginProjectServices.
    void OnPatchParameterChanged(int32_t hostIndex, float value, ParameterChangeOrigin origin) override;
    void SetPluginCurrentProgram(int32_t program) override;
    void RequestHostRefresh() override { updateDisplay(); }
    dsp_patch_host* GetPatchHost() override { return this; }

    // dsp_patch_host (audio thread). A listener beyond the reserved
    // capacity is refused rather than growing the list on the audio thread.
    int GetProgramCount() const noexcept override { return numPrograms; }
    void SetCurrentProgram(int program) noexcept override;
    void AddTimeInfoListener(ug_patch_automator* listener) override;
    size_t TimeInfoListenerCount() const { return time_listeners_.size(); }

    // Read by the engine.
    // The engine was built (master) or is about to go (null); GUI thread.
    void BindEngine(VnAudioMaster* master);
    // GUI thread, in the idle turn: says once when MIDI or engine events were
    // lost because more arrived in one block than the plug-in holds.
    void ReportLostEvents();
    void SetInputModule(ug_vst_in* module) { vst_in_ = module; }
    void SetOutputModule(ug_vst_out* module) { vst_out_ = module; }
    bool IsReplacing() const { return replacing_.load(); }
    bool IsRunning() const { return running_.load(); }
    CVarnolaAppVST& GetApp() { return app_; }
    // The editor, for the instance's whole life once constructed.
    vn_vst_editor* GetEditorObject() const { return editor_.get(); }
    PluginProject* GetTopContainer() const { return top_; }
    // Audio thread.
    void ChangeProgramOnAudioThread(int32_t program) noexcept;

    int32_t ParameterCount() const { return static_cast<int32_t>(parameters_.size()); }
    vst_parameter* GetParameterObject(int32_t index) const;

    // The exported parameters sorted for the host: persistent first, then
    // unlocked before locked, then by name (UTF-16 code units); stable.
    static std::vector<param_info_new*> SortForHost(const std::vector<param_info_new*>& list);

private:
    void Construct(bool& failed);
    bool WaitWhileBusy(int pause_ms);
    void BuildMidiOutput(int32_t frames);
    void ApplyPendingProgram();
    void HostIdle();
    void DeleteEditor();

    VstSpeakerArrangement* input_arrangement_ = nullptr;   // owned
    VstSpeakerArrangement* output_arrangement_ = nullptr;  // owned
    ug_vst_in* vst_in_ = nullptr;                          // not owned
    ug_vst_out* vst_out_ = nullptr;                        // not owned
    CVarnolaAppVST app_;
    PluginProject* top_ = nullptr;         // owned by the application object
    VstEvents* pending_events_ = nullptr;  // not owned; audio thread
    // Handshake between the GUI thread (resume, suspend) and the audio
    // thread (processReplacing): sequentially consistent on both sides.
    std::atomic<bool> running_{false};
    std::atomic<bool> busy_{false};
    std::atomic<bool> replacing_{true};
    std::atomic<bool> want_time_info_{false};
    std::vector<std::unique_ptr<param_info_new>> parameters_;
    std::vector<ug_patch_automator*> time_listeners_;  // not owned; audio thread
    VstEventsBuffer midi_out_{kMidiOutEvents};
    HostMidiIntake midi_in_;
    bool reported_lost_events_ = false;
    param_info_patch program_parameter_{this};
    uint8_t sysex_scratch_[kMidiScratchBytes] = {};
    bool settings_changed_ = false;
    // After the application object: it goes before the project it shows.
    std::unique_ptr<vn_vst_editor> editor_;
    // A program the host selected off the GUI thread; the GUI side follows
    // on its next turn (-1: none).
    std::atomic<int32_t> pending_gui_program_{-1};
    // The current program; the audio side may set it (a program change
    // that arrived through MIDI), so it is atomic rather than the base's.
    std::atomic<int32_t> current_program_{0};
};

// The process-wide construction flag (0: free). For tests.
int32_t VnVstConstructionFlag() noexcept;
