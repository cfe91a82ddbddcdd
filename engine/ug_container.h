#pragma once
#include <memory>

#include "engine/ContainerPatchMemory.h"
#include "engine/VoiceList.h"
#include "engine/ug_base.h"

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
    // The container's "VN Patch Parameter Setter", made on first use through
    // the audio master's module factory; null without one.
    ug_base* GetPatchParameterSetter();
    // The setter when one was made; never makes one.
    ug_base* ExistingPatchParameterSetter() const noexcept { return patch_parameter_setter_; }
    // Voice 0's "VN Patch Parameter Watcher", or a new one (not cached); null
    // without a module factory.
    ug_base* GetPatchParameterWatcher();

    void SetupVoices();
    // Sorts every module of the tree for execution; throws VnException on a
    // feedback loop. Top container only.
    void SortModules();

    void Open() override;
    void Close() override;
    void HandleEvent(VarnolaEvent* e) noexcept override;
    // "setp", "setc" and "mono" go to the patch manager.
    void HandleMessage(int id, my_input_stream& stream) override;

    // The container's audio-side patch memory, when it has patch memory
    // (GUI thread, while the graph is built; owned, dies with the container).
    void SetPatchMemory(std::unique_ptr<ContainerPatchMemory> memory) noexcept { patch_memory_ = std::move(memory); }
    ContainerPatchMemory* GetPatchMemory() const noexcept { return patch_memory_.get(); }
    // A per-voice container: the copy holds copies of voice 0's modules,
    // wired like the originals once ConnectClone runs (GUI thread).
    ug_base* Clone() override;
    void ConnectClone(ug_base* source, const std::vector<std::pair<ug_base*, ug_base*>>& lookup) override;

private:
    ug_base* MakeFromType(const char16_t* id);

    ug_base* patch_parameter_setter_ = nullptr;  // owned by voice 0
    std::unique_ptr<ContainerPatchMemory> patch_memory_;
    // Originals of voice 0 of the cloned container and their copies here.
    std::vector<std::pair<ug_base*, ug_base*>> clone_pairs_;
};
