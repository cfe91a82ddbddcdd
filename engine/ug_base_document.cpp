// Building a processing module from its document module or its module type,
// and the module's traffic with its document twin (GUI thread while the
// graph is built, except RequestGuiRefresh).
#include <string>

#include "document/CUG.h"
#include "document/IPlug.h"
#include "document/InterfaceObject.h"
#include "engine/DocumentAudioMaster.h"
#include "engine/EngineHost.h"
#include "engine/FourCharCode.h"
#include "engine/VnAudioMaster.h"
#include "engine/my_msg_que_output_stream.h"
#include "engine/ug_base.h"
#include "engine/ug_container.h"
#include "parameters/CPatchManager.h"
#include "parameters/PatchParameter_base.h"
#include "registry/ModuleTypeFlags.h"
#include "registry/Module_Info.h"

namespace {

PinDescription FromInterfaceObject(const InterfaceObject& d, bool with_variables)
{
    PinDescription p;
    p.name = d.Name().str();
    p.direction = d.Direction();
    p.datatype = d.Datatype();
    p.default_text = d.Default().str();
    p.enum_list = d.Metadata().str();
    p.flags = static_cast<int>(d.Flags());
    p.notes = d.Notes().str();
    // The value and buffer locations are copied on request alone. Both callers below pass false,
    // and BuildFromDocument lets the module tie the plug to a variable of its own through
    // BindPlugVariable.
    if (with_variables) {
        p.variable = d.ValueLocation();
        p.buffer_slot = static_cast<float**>(d.BufferLocation());
    }
    p.plug_id = d.PinId();
    return p;
}

// BuildFromDocument and InitPlugValues both filter with this test, because the second finds a
// pin's plug by counting the pins that pass.
bool OnProcessingSide(IPlug* pin)
{
    return !pin->IsUiCommunication() || pin->IsDspAndUi();
}

}  // namespace

// Takes the plug for a document pin from one of three sources: the pin itself if it is variable or
// auto-duplicated, the type's pin description found by id, or the class's own pin list when the
// type has MI_PINS_FROM_DSP. A pin without a match is passed over, so plug indexes can differ from
// document positions.
void ug_base::BuildFromDocument(CUG* cug)
{
    if (!audio_master && cug) {
        if (VnAudioMaster* m = GetDocumentAudioMaster(cug->GetDocument())) audio_master = m;
    }
    PinList own;
    ListPins(own);
    Module_Info* type = cug ? cug->GetType() : nullptr;
    const bool pins_from_class = type && (type->GetFlags() & MI_PINS_FROM_DSP);
    if (cug) {
        for (IPlug* pin : cug->Plugs()) {
            if (!OnProcessingSide(pin)) continue;
            UPlug* plug = nullptr;
            if (pin->IsVariablePin() || pin->AutoDuplicate()) {
                if (pin->IsSpare()) continue;
                plug = new UPlug(this, pin->GetDirection(), pin->GetDatatype());
            } else if (!pins_from_class) {
                InterfaceObject* d = type ? type->FindPin(pin->GetPlugId()) : nullptr;
                if (!d) continue;
                plug = new UPlug(this, FromInterfaceObject(*d, false));
                plug->plug_id = pin->GetPlugId();
                BindPlugVariable(pin->GetPlugId(), plug);
            } else {
                const int id = pin->GetPlugId();
                // The id serves as a position in the class's pin list: with four pins listed, ids
                // 0 to 3 get a plug and 4 does not.
                if (id < 0 || id >= static_cast<int>(own.size())) continue;
                plug = new UPlug(this, own[static_cast<size_t>(id)]);
            }
            AddPlug(plug);
        }
    }
    document_object = cug;
    if (cug && audio_master) AudioMaster()->RegisterMsgTarget(this, cug->GetHandle());
    SetupPlugs();
}

void ug_base::BuildFromModuleInfo(Module_Info* info)
{
    ug_container* container = GetParentContainer();
    // What the module has not been given is taken from its container. This comes first because the
    // handle can be assigned only with an audio master.
    if (container) {
        if (!audio_master) audio_master = container->audio_master;
        if (!patch_parameter_container) patch_parameter_container = container->patch_parameter_container;
    }
    if (audio_master) AudioMaster()->AssignHandle(this);
    PinList own;
    // Without type information, the class's own list is the one source of pins.
    const bool pins_from_class = !info || (info->GetFlags() & MI_PINS_FROM_DSP);
    if (pins_from_class) {
        ListPins(own);
        for (const PinDescription& d : own) AddPlug(new UPlug(this, d));
    } else {
        for (int n = 0; InterfaceObject* d = info->GetPinByPosition(n); ++n) AddPlug(new UPlug(this, FromInterfaceObject(*d, false)));
    }
    SetupPlugs();
}

void ug_base::InitPlugValues()
{
    if (!document_object) return;
    int index = 0;
    for (IPlug* pin : document_object->Plugs()) {
        if (!OnProcessingSide(pin) || pin->IsSpare()) continue;
        // The index moves on before the test for an initial value, so a pin that needs none still
        // uses up its plug and the later pins keep meeting theirs.
        UPlug* plug = PlugAt(index++);
        if (!plug || !pin->NeedsInitialValue()) continue;
        if (pin->IsHostControl()) {
            // A host-controlled pin is attached to the patch manager's parameter instead of taking
            // its default text; without a manager it gets neither.
            if (CPatchManager* manager = document_object->GetPatchManager())
                if (PatchParameter_base* p = manager->GetHostParameter(pin->GetHostControlName(), true)) p->AddDspPlug(plug);
        } else {
            plug->SetValueFromString(pin->GetDefault().str());
        }
    }
}

void ug_base::RequestGuiRefresh()
{
    if (!document_object || !document_object->RequestRefresh()) return;
    EngineHost* host = AudioMaster() ? AudioMaster()->GetHost() : nullptr;
    if (!host) return;
    my_msg_que_output_stream s(host->GetDspToGuiQueue(), handle, "refr");
    s << int32_t{0};
    s.Send();
}

std::u16string ug_base::GetModuleName() const
{
    if (document_object) return document_object->GetTitle().str();
    std::u16string name;
    if (const char* n = GetClassName())
        for (; *n; ++n) name.push_back(static_cast<char16_t>(*n));
    return name;
}
