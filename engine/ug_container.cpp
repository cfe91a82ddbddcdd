/*
 * Builds and runs a module that is also a voice list. While the graph is built, modules are placed
 * in voices with this container as their parent, and helper modules are made on request.
 * SetupVoices then takes the container's own pins out of the wiring and Open starts the voices;
 * after that, messages and events go to the patch memory, the patch change code or the base.
 * Cloning takes two passes: Clone makes the copies, ConnectClone wires them.
 */
#include "engine/ug_container.h"

#include "engine/FourCharCode.h"
#include "engine/ModuleFactory.h"
#include "engine/VnAudioMaster.h"
#include "engine/ug_adder2.h"
#include "engine/ug_adder_midi.h"
#include "engine/ug_io_mod.h"

ug_container::ug_container()
{
    SetProcessFunction(&ug_base::TrySleep);
}

ug_container::~ug_container()
{
    // The voice list outlives the link it reports to.
    SetObserver(nullptr);
}

void ug_container::AddModule(ug_base* module)
{
    module->parent_container = this;
    AddModuleToLastVoice(module);
}

void ug_container::AddModuleToVoice(Voice* voice, ug_base* module)
{
    module->parent_container = this;
    voice->AddModule(module);
}

ug_base* ug_container::CreateAdder(int datatype)
{
    ug_base* adder = nullptr;
    if (datatype == DT_MIDI)
        adder = new ug_adder_midi();
    else if (datatype == DT_FSAMPLE)
        adder = new ug_adder2();
    else
        return nullptr;
    // Without an audio master the adder is still built and returned, but gets no handle.
    adder->audio_master = audio_master;
    adder->parent_container = this;
    adder->patch_parameter_container = patch_parameter_container;
    if (audio_master) AudioMaster()->AssignHandle(adder);
    AddModuleToLastVoice(adder);
    adder->CreatePlugsFromPinList();
    adder->SetupPlugs();
    return adder;
}

ug_base* ug_container::GetIoModule()
{
    // Reused when voice 0 already has one. A new one is returned without its plugs being created
    // here, unlike an adder.
    if (ug_base* io = GetVoice(0)->FindIoModule()) return io;
    auto* io = new ug_io_mod();
    io->audio_master = audio_master;
    io->patch_parameter_container = patch_parameter_container;
    io->parent_container = this;
    AddModuleToLastVoice(io);
    if (audio_master) AudioMaster()->AssignHandle(io);
    return io;
}

ug_base* ug_container::MakeFromType(const char16_t* id)
{
    ModuleFactory* factory = audio_master ? AudioMaster()->GetModuleFactory() : nullptr;
    return factory ? factory->CreateModule(id, *this) : nullptr;
}

ug_base* ug_container::GetPatchParameterSetter()
{
    if (!patch_parameter_setter_) patch_parameter_setter_ = MakeFromType(u"VN Patch Parameter Setter");
    return patch_parameter_setter_;
}

ug_base* ug_container::GetPatchParameterWatcher()
{
    if (ug_base* w = GetVoice(0)->FindParameterWatcher()) return w;
    return MakeFromType(u"VN Patch Parameter Watcher");
}

void ug_container::SetupVoices()
{
    SetupNestedContainers();
    for (auto it = plugs.rbegin(); it != plugs.rend(); ++it) {
        UPlug* p = *it;
        // An output pin is bypassed itself, an input pin through its peer. Pins with no peer, or
        // whose peer has no connectors, stay as they are. Voices are assigned only after this loop
        // has changed the wiring.
        UPlug* q = p->boundary_peer;
        if (!q || !q->HasConnectors()) continue;
        if (p->IsOutput())
            p->Bypass();
        else
            q->Bypass();
    }
    AssignVoices();
}

void ug_container::Open()
{
    audio_master->InsertInRunList(this);
    // Set here because this override does not call ug_base::Open.
    flags |= UGF_OPEN;
    OpenVoices(AudioMaster());
    if (patch_memory_) patch_memory_->Open();
}

void ug_container::HandleMessage(int id, my_input_stream& stream)
{
    if (patch_memory_ && (id == MakeFourCC("setp") || id == MakeFourCC("setc") || id == MakeFourCC("mono"))) {
        // The patch memory reads the stream, so the base must not see the same message again.
        patch_memory_->HandleMessage(id, stream);
        return;
    }
    ug_base::HandleMessage(id, stream);
}

void ug_container::Close()
{
    CloseVoices();
    ug_base::Close();
}

void ug_container::HandleEvent(VarnolaEvent* e) noexcept
{
    if (e->event_type == UET_PROG_CHANGE) {
        SendPatchChange(this, e->time_stamp, e->parm1);
        return;
    }
    ug_base::HandleEvent(e);
}

ug_base* ug_container::Clone()
{
    auto* copy = static_cast<ug_container*>(ug_base::Clone());
    for (ug_base* m : GetVoice(0)->modules) {
        ug_base* inner = m->Clone();
        // A module whose Clone returns null is left out of the copy and of the pairs.
        if (!inner) continue;
        copy->AddModuleToVoice(copy->GetVoice(0), inner);
        copy->clone_pairs_.emplace_back(m, inner);
    }
    return copy;
}

void ug_container::ConnectClone(ug_base* source, const std::vector<std::pair<ug_base*, ug_base*>>& lookup)
{
    ug_base::ConnectClone(source, lookup);
    std::vector<std::pair<ug_base*, ug_base*>> all(lookup);
    // The caller's pairs and the local ones are joined, so a copy can find both its neighbours in
    // this container and modules further out. Nested containers extend the list again in the same
    // way.
    all.insert(all.end(), clone_pairs_.begin(), clone_pairs_.end());
    for (auto& [original, copy] : clone_pairs_) copy->ConnectClone(original, all);
    clone_pairs_.clear();
}
