#pragma once
#include <memory>

#include "engine/VoiceList.h"
#include "engine/ug_base.h"

class dsp_patch_manager;
class dsp_patch_voice_link;
class ug_patch_automator;
class ug_patch_automator_out;

// Processing object of a container: a module, and the voice list of the
// modules it holds. Creates the auxiliary modules the graph needs on demand.
class ug_container : public VoiceList, public ug_base {
public:
    ug_container();
    ~ug_container() override;

    static ug_base* CreateInstance() { return new ug_container(); }
    ug_base* Create() override { return new ug_container(); }
    const char* GetClassName() const override { return "ug_container"; }

    // GUI thread, while the graph is built.
    void AddModule(ug_base* module);
    void AddModuleToVoice(Voice* voice, ug_base* module);
    // A new adder for the data type (audio or MIDI); null for any other type.
    ug_base* CreateAdder(int datatype);
    ug_base* GetIoModule();
    // The container's "VN Patch Parameter Setter", made on first use; null
    // while that type is not registered.
    ug_base* GetPatchParameterSetter();
    // Voice 0's "VN Patch Parameter Watcher", or a new one (not cached); null
    // while that type is not registered.
    ug_base* GetPatchParameterWatcher();

    void SetupVoices();
    // Sorts every module of the tree for execution; throws VnException on a
    // feedback loop. Top container only.
    void SortModules();

    void Open() override;
    void Close() override;
    void HandleEvent(VarnolaEvent* e) override;
    // "setp", "setc" and "mono" go to the patch manager.
    void HandleMessage(int id, my_input_stream& stream) override;

    // The container's audio-side patch memory, when it has patch memory
    // (GUI thread, while the graph is built; owned, dies with the container).
    // Joins it to this voice list, the parameter setter and the automator
    // modules recorded before.
    void SetPatchManager(std::unique_ptr<dsp_patch_manager> manager);
    // The patch automator and the automator output this container's graph
    // made or found (GUI thread, while the graph is built; owned by voice 0).
    void SetAutomators(ug_patch_automator* automator, ug_patch_automator_out* out) noexcept
    {
        automator_ = automator;
        automator_out_ = out;
    }
    ug_patch_automator* GetPatchAutomator() const noexcept { return automator_; }
    ug_patch_automator_out* GetAutomatorOut() const noexcept { return automator_out_; }
    dsp_patch_manager* GetPatchManager() const noexcept { return patch_manager_.get(); }
    // A per-voice container: the copy holds copies of voice 0's modules,
    // wired like the originals once ConnectClone runs (GUI thread).
    ug_base* Clone() override;
    void ConnectClone(ug_base* source, const std::vector<std::pair<ug_base*, ug_base*>>& lookup) override;

private:
    ug_base* MakeFromType(const char16_t* id);

    ug_base* patch_parameter_setter_ = nullptr;   // owned by voice 0
    ug_patch_automator* automator_ = nullptr;
    ug_patch_automator_out* automator_out_ = nullptr;
    // Declared before the manager it points to, so it goes after it.
    std::unique_ptr<dsp_patch_voice_link> voice_link_;
    std::unique_ptr<dsp_patch_manager> patch_manager_;
    // Originals of voice 0 of the cloned container and their copies here.
    std::vector<std::pair<ug_base*, ug_base*>> clone_pairs_;
};
