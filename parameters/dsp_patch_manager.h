#pragma once
#include <optional>
// The audio-side patch manager of a container: owns the audio twins of its
// patch parameters, follows the current program, holds the MIDI channel and
// voice allocation mode, maps controller ids to parameters and runs MIDI
// learn. Built with the processing graph (GUI thread, engine stopped); every
// other call runs on the audio thread.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/ContainerPatchMemory.h"
#include "parameters/dsp_patch_services.h"

class UPlug;
class VnAudioMaster;
class dsp_patch_parameter_base;
class dsp_patch_voice_link;
class interThreadQue;
class my_input_stream;
class ug_base;
class ug_container;
class ug_patch_automator;
class ug_patch_automator_out;
class ug_patch_param_watcher;
struct ParameterDescriptionRecord;

inline constexpr int32_t kDefaultDspVoiceAllocationMode = 0x300;

class dsp_patch_manager final : public ContainerPatchMemory {
public:
    explicit dsp_patch_manager(ug_container* container);
    ~dsp_patch_manager() override;
    dsp_patch_manager(const dsp_patch_manager&) = delete;
    dsp_patch_manager& operator=(const dsp_patch_manager&) = delete;

    // --- graph set-up (GUI thread, engine stopped) ---
    // A new twin of the audio type code (20-24, 28), owned by the manager;
    // null for any other code.
    dsp_patch_parameter_base* CreateParameterByCode(int32_t code);
    // The twin of a parameter of a module made without a document: rows and
    // values from the record, bound to plug. Null for a datatype without a twin.
    dsp_patch_parameter_base* CreateParameter(const ParameterDescriptionRecord& record, bool polyphonic, bool gate,
                                              UPlug* plug);
    void Open() override;
    // Joins the container's voice list: its per-voice requests and reports go
    // through a link the manager owns. The automator links must be set first.
    void JoinVoiceList();

    // --- audio thread ---
    // "setp", "setc", "mono" from the GUI side; other ids are ignored.
    void HandleMessage(int id, my_input_stream& stream) override;
    // `at`: the sample of a MIDI program change; none: now.
    void SelectPatch(int patch, std::optional<uint32_t> at = std::nullopt) noexcept;
    void ChangeProgram(int patch, std::optional<uint32_t> at = std::nullopt) noexcept;
    void SendAll() noexcept;
    void StartVoice(uint32_t time, int key, bool trigger) noexcept;
    void OnControllerValue(uint32_t time, int32_t automation_id, float x) noexcept;
    void SetHostControlValue(uint32_t time, int32_t key, const void* data, int size) noexcept;
    void RegisterController(dsp_patch_parameter_base* twin, int32_t automation_id);
    // Forgets every reference to a twin that is being destroyed.
    void Forget(dsp_patch_parameter_base* twin) noexcept;

    VnAudioMaster* Master() const noexcept;
    // The queue that carries reports to the GUI thread; null without a host.
    interThreadQue* DspToGuiQueue() const noexcept;
    ug_container* Container() const noexcept { return container_; }
    const std::vector<dsp_patch_parameter_base*>& Parameters() const noexcept { return parameters_; }
    bool IsLearning() const noexcept { return learn_target_ != nullptr; }
    size_t ControllerCount(int32_t key) const { return controllers_.count(key); }

    int32_t current_patch = 0;
    int32_t midi_channel = -1;
    int32_t voice_allocation_mode = kDefaultDspVoiceAllocationMode;
    int32_t trigger_counter = 0;

    // Links made by the container while it builds its graph (not owned).
    ug_patch_automator* automator = nullptr;
    ug_patch_automator_out* automator_out = nullptr;
    ug_patch_param_watcher* watcher = nullptr;
    ug_base* setter = nullptr;
    dsp_voice_delivery* voices = nullptr;
    dsp_patch_host* host = nullptr;
    VnAudioMaster* master = nullptr;  // defaults to the container's
    int32_t document_handle = -1;     // the container's document object, for "pat2"

private:
    void Adopt(dsp_patch_parameter_base* twin);

    std::unique_ptr<dsp_patch_voice_link> voice_link_;
    std::vector<dsp_patch_parameter_base*> parameters_;  // owned
    std::vector<dsp_patch_parameter_base*> per_voice_;
    dsp_patch_parameter_base* learn_target_ = nullptr;
    std::multimap<int32_t, dsp_patch_parameter_base*> controllers_;
    ug_container* container_;  // not owned
};

// The audio-side patch manager of a processing container: the only patch
// memory the graph builder gives one. Null without patch memory.
dsp_patch_manager* DspPatchManagerOf(const ug_container& container) noexcept;
