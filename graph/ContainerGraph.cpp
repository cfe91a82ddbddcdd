#include "graph/ContainerGraph.h"

#include "document/CContainer.h"
#include "document/CLine2.h"
#include "engine/UPlug.h"
#include "engine/VnAudioMaster.h"
#include "engine/Voice.h"
#include "engine/ug_container.h"
#include "graph/DspPatchManagerBuild.h"
#include "graph/ModuleBuild.h"
#include "graph/RegistryModuleFactory.h"
#include "parameters/CPatchManager.h"
#include "parameters/dsp_patch_manager.h"
#include "parameters/ug_patch_automator.h"
#include "parameters/ug_patch_automator_out.h"
#include "platform/text/CString.h"
#include "registry/ModuleRegistry.h"
#include "registry/Module_Info.h"

namespace {

// Sets a processing object up inside c from its document module.
void Adopt(ug_base* m, CUG* cug, ug_container* c, ug_container* p)
{
    if (!m->audio_master) m->audio_master = c->audio_master;
    m->patch_parameter_container = p;
    c->AddModule(m);
    BuildModuleFromDocument(*m, *cug, c->AudioMaster());
}

// A module of a registered type added to c; null when the type is missing.
ug_base* MakeAuxiliary(const char16_t* id, ug_container* c)
{
    Module_Info* info = LookupModuleInfo(CString(id));
    ug_base* m = info ? info->CreateDspObject() : nullptr;
    if (m == nullptr) return nullptr;
    m->audio_master = c->audio_master;
    m->patch_parameter_container = c;
    c->AddModule(m);
    return m;
}

struct Automators {
    ug_patch_automator* automator = nullptr;
    ug_patch_automator_out* out = nullptr;
};

// The patch automator of c's first voice, or a new one, and always a new
// automator output whose "MIDI Out" carries what is wired from the
// automator's "MIDI Out".
Automators AddPatchAutomators(ug_container* c)
{
    Automators made;
    for (ug_base* m : c->GetVoice(0)->modules)
        if (auto* a = dynamic_cast<ug_patch_automator*>(m)) {
            made.automator = a;
            break;
        }
    if (made.automator == nullptr) {
        made.automator = dynamic_cast<ug_patch_automator*>(MakeAuxiliary(u"VN Patch Automator", c));
        if (made.automator) BuildModuleFromType(*made.automator, LookupModuleInfo(CString(u"VN Patch Automator")));
    }
    made.out = dynamic_cast<ug_patch_automator_out*>(MakeAuxiliary(u"MIDI Automator Output", c));
    if (made.out) {
        if (made.automator && made.automator->document_object)
            BuildModuleFromDocument(*made.out, *static_cast<CUG*>(made.automator->document_object), c->AudioMaster());
        else
            BuildModuleFromType(*made.out, LookupModuleInfo(CString(u"MIDI Automator Output")));
        made.out->patch_automator = made.automator;
        UPlug* from = made.automator ? made.automator->PlugAt(ug_patch_automator::PN_MIDI_OUT) : nullptr;
        UPlug* to = made.out->PlugAt(ug_patch_automator_out::PN_MIDI_OUT);
        if (from && to) from->redirect = to;
    }
    return made;
}

// Modules that listen to the automator's hidden MIDI get it on "MIDI In".
void ConnectAutomatorMidi(ug_container* c, ug_patch_automator* automator)
{
    UPlug* from = automator ? automator->PlugAt(ug_patch_automator::PN_HIDDEN_OUT) : nullptr;
    if (from == nullptr) return;
    for (ug_base* m : c->GetVoice(0)->modules) {
        if ((m->flags & UGF_AUTOMATOR_MIDI_IN) == 0) continue;
        if (UPlug* to = m->GetPlugByName(u"MIDI In")) ug_base::ConnectPlugs(from, to);
    }
}

void BuildChildren(CContainer& container, ug_container* c, ug_container* p);

// Builds the children of container into c with p as their patch-parameter
// container.
void BuildChildren(CContainer& container, ug_container* c, ug_container* p)
{
    if (c == nullptr) return;
    auto* own = dynamic_cast<ug_container*>(container.GetDspModule());
    if (container.GetOwnPatchManager() && own) {
        p = own;
        own->patch_parameter_container = own;
    }
    // The setter serves the container that receives the modules (the parent,
    // when this one merges into it).
    c->GetPatchParameterSetter();

    for (POSITION pos = container.GetFirstModulePosition(); pos;) {
        CUG* child = container.GetNextModule(pos);
        if (child == nullptr) continue;
        auto* inner = dynamic_cast<CContainer*>(child);
        if (inner == nullptr) {
            if (ug_base* m = CreateModuleForDocument(*child, c)) {
                Adopt(m, child, c, p);
                BuildDspPartner(*child, *m);
                LinkBoundaryPlugs(*child);
                InitModulePlugValues(*m);
            }
            continue;
        }
        ug_base* made = inner->CUG::CreateDspModule();
        auto* cc = dynamic_cast<ug_container*>(made);
        if (made == nullptr) continue;
        Adopt(made, inner, c, p);
        BuildChildren(*inner, inner->CanMergeIntoParent() || cc == nullptr ? c : cc, p);
        InitModulePlugValues(*made);
    }

    Automators automators;
    if (container.GetOwnPatchManager()) automators = AddPatchAutomators(c);

    // Wires between two modules that both have processing objects; GUI pins
    // never take part.
    for (POSITION pos = container.Children().GetHeadPosition(); pos;) {
        if (auto* wire = dynamic_cast<CLine2*>(container.Children().GetNext(pos))) wire->ConnectDspPlugs();
    }

    if (automators.out) ConnectAutomatorMidi(c, automators.automator);

    // Its patch memory's audio side, once its modules and wires exist.
    CPatchManager* patches = container.GetOwnPatchManager();
    if (patches && own) {
        std::unique_ptr<dsp_patch_manager> audio = CreateDspPatchManager(*patches, own, automators.out);
        audio->document_handle = container.GetHandle();
        audio->automator = automators.automator;
        audio->automator_out = automators.out;
        audio->JoinVoiceList();
        own->SetPatchMemory(std::move(audio));
    }
}

}  // namespace

ug_container* CreateContainerGraph(CContainer& container, VnAudioMaster& master)
{
    master.SetModuleFactory(&RegistryModuleFactory::Instance());
    ug_base* m = container.CUG::CreateDspModule();
    auto* own = dynamic_cast<ug_container*>(m);
    if (own == nullptr) {
        delete m;
        container.ForgetDspModule();
        return nullptr;
    }
    if (!own->audio_master) own->audio_master = &master;
    BuildChildren(container, own, own);
    return own;
}

void FinishContainerGraph(CContainer& container)
{
    auto* own = dynamic_cast<ug_container*>(container.GetDspModule());
    if (own == nullptr) return;
    own->SetupVoices();
    own->SortModules();
    own->CreateVoices();
}
