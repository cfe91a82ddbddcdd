// The processing graph of a container: its modules and wires turned into
// processing objects and connections when the engine starts.
#include "document/CContainer.h"
#include "document/CLine2.h"
#include "engine/DocumentAudioMaster.h"
#include "engine/UPlug.h"
#include "engine/VnAudioMaster.h"
#include "engine/Voice.h"
#include "engine/ug_container.h"
#include "modules/utility/ug_patch_automator.h"
#include "modules/utility/ug_patch_automator_out.h"
#include "parameters/CPatchManager.h"
#include "parameters/DspPatchManagerBuild.h"
#include "parameters/dsp_patch_manager.h"
#include "platform/text/CString.h"
#include "registry/Module_Info.h"
#include "registry/ModuleRegistry.h"

namespace {

// Sets a processing object up inside c from its document module.
void Adopt(ug_base* m, CUG* cug, ug_container* c, ug_container* p)
{
    if (!m->audio_master) m->audio_master = c->audio_master;
    m->patch_parameter_container = p;
    c->AddModule(m);
    m->BuildFromDocument(cug);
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

// The patch automator of c's first voice, or a new one, and always a new
// automator output whose "MIDI Out" carries what is wired from the
// automator's "MIDI Out". Recorded on c.
void AddPatchAutomators(ug_container* c)
{
    ug_patch_automator* automator = nullptr;
    for (ug_base* m : c->GetVoice(0)->modules)
        if (auto* a = dynamic_cast<ug_patch_automator*>(m)) {
            automator = a;
            break;
        }
    if (automator == nullptr) {
        automator = dynamic_cast<ug_patch_automator*>(MakeAuxiliary(u"VN Patch Automator", c));
        if (automator) automator->BuildFromModuleInfo(LookupModuleInfo(CString(u"VN Patch Automator")));
    }
    auto* out = dynamic_cast<ug_patch_automator_out*>(MakeAuxiliary(u"MIDI Automator Output", c));
    if (out) {
        if (automator && automator->document_object)
            out->BuildFromDocument(automator->document_object);
        else
            out->BuildFromModuleInfo(LookupModuleInfo(CString(u"MIDI Automator Output")));
        out->patch_automator = automator;
        UPlug* from = automator ? automator->PlugAt(ug_patch_automator::PN_MIDI_OUT) : nullptr;
        UPlug* to = out->PlugAt(ug_patch_automator_out::PN_MIDI_OUT);
        if (from && to) from->redirect = to;
    }
    c->SetAutomators(automator, out);
}

void ConnectAutomatorMidi(ug_container* c)
{
    ug_patch_automator* automator = c->GetPatchAutomator();
    UPlug* from = automator ? automator->PlugAt(ug_patch_automator::PN_HIDDEN_OUT) : nullptr;
    if (from == nullptr) return;
    for (ug_base* m : c->GetVoice(0)->modules) {
        if ((m->flags & UGF_AUTOMATOR_MIDI_IN) == 0) continue;
        if (UPlug* to = m->GetPlugByName(u"MIDI In")) ug_base::ConnectPlugs(from, to);
    }
}

}  // namespace

ug_base* CContainer::CreateDspModule()
{
    ug_base* m = CUG::CreateDspModule();
    auto* own = dynamic_cast<ug_container*>(m);
    if (own == nullptr) return m;
    if (!own->audio_master) own->audio_master = GetDocumentAudioMaster(GetDocument());
    BuildDspGraph(own, own);
    return m;
}

void CContainer::BuildDspGraph(ug_container* c, ug_container* p)
{
    if (c == nullptr) return;
    auto* own = dynamic_cast<ug_container*>(GetDspModule());
    if (GetOwnPatchManager() && own) {
        p = own;
        own->patch_parameter_container = own;
    }
    // The setter serves the container that receives the modules (the parent,
    // when this one merges into it).
    c->GetPatchParameterSetter();

    for (POSITION pos = GetFirstModulePosition(); pos;) {
        CUG* child = GetNextModule(pos);
        if (child == nullptr) continue;
        auto* inner = dynamic_cast<CContainer*>(child);
        if (inner == nullptr) {
            if (ug_base* m = child->BuildDsp(c, p)) {
                Adopt(m, child, c, p);
                child->LinkBoundaryPlugs();
                m->InitPlugValues();
            }
            continue;
        }
        ug_base* made = inner->CUG::CreateDspModule();
        auto* cc = dynamic_cast<ug_container*>(made);
        if (made == nullptr) continue;
        Adopt(made, inner, c, p);
        inner->BuildDspGraph(inner->CanMergeIntoParent() || cc == nullptr ? c : cc, p);
        made->InitPlugValues();
    }

    if (GetOwnPatchManager()) AddPatchAutomators(c);

    // Wires between two modules that both have processing objects; GUI pins
    // never take part.
    for (POSITION pos = Children().GetHeadPosition(); pos;) {
        if (auto* wire = dynamic_cast<CLine2*>(Children().GetNext(pos))) wire->ConnectDspPlugs();
    }

    // Modules that listen to the automator's hidden MIDI get it on "MIDI In".
    if (c->GetAutomatorOut()) ConnectAutomatorMidi(c);

    // Its patch memory's audio side, once its modules and wires exist.
    CPatchManager* patches = GetOwnPatchManager();
    if (patches && own) {
        std::unique_ptr<dsp_patch_manager> audio = CreateDspPatchManager(*patches, own);
        audio->document_handle = GetHandle();
        own->SetPatchManager(std::move(audio));
    }
}

void CContainer::FinishDspGraph()
{
    auto* own = dynamic_cast<ug_container*>(GetDspModule());
    if (own == nullptr) return;
    own->SetupVoices();
    own->SortModules();
    own->CreateVoices();
}
