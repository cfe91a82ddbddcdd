/*
 * Gives processing modules their plugs, either from a document module's pins or from a type
 * record, and later sets plug values and joins plugs across container borders. A module is created
 * first, then placed in its container by the caller, and then built, because BuildDspPartner and
 * BuildModuleFromType read the parent container. Values come last: InitModulePlugValues walks the
 * document pins again and pairs them with plugs by position. Both passes therefore depend on the
 * same pin order and on the same test for the processing side.
 */
#include "graph/ModuleBuild.h"

#include "document/CPlugIO4.h"
#include "document/CUG.h"
#include "document/NumberConversion.h"
#include "engine/UPlug.h"
#include "engine/VnAudioMaster.h"
#include "engine/ug_base.h"
#include "engine/ug_container.h"
#include "parameters/CPatchManager.h"
#include "parameters/PatchParameter_base.h"
#include "registry/IPlug.h"
#include "registry/InterfaceObject.h"
#include "registry/ModuleTypeFlags.h"
#include "registry/Module_Info.h"

namespace {

// Texts point into the description, which outlives the plug made from it.
PinDescription FromInterfaceObject(const InterfaceObject& d)
{
    PinDescription p;
    p.name = d.Name().GetString();
    p.direction = static_cast<PinDirection>(d.Direction());
    p.datatype = static_cast<PinDataType>(d.Datatype());
    p.default_text = d.Default().GetString();
    p.enum_list = d.Metadata().GetString();
    p.flags = d.Flags();
    p.notes = d.Notes().GetString();
    p.plug_id = d.PinId();
    return p;
}

bool OnProcessingSide(IPlug* pin)
{
    // A pin that talks to the user interface still gets a plug when it serves both sides.
    return !pin->IsUiCommunication() || pin->IsDspAndUi();
}

CUG* DocumentOf(const ug_base& module)
{
    // The cast relies on BuildModuleFromDocument, which stores a CUG in this pointer.
    return static_cast<CUG*>(module.document_object);
}

}  // namespace

ug_base* CreateModuleForDocument(CUG& cug, ug_container* container)
{
    ug_base* module = cug.CreateDspModule();
    Module_Info* type = cug.GetType();
    // Without a container or type the module is still returned, and just the polyphony step is
    // skipped.
    if (!module || !container || !type) return module;
    // A note source sets its container's polyphony from its pins' texts
    // (decimal; a text that is not a number gives 0). A missing pin leaves
    // the value alone. The graph builder adds the module to the container.
    if (type->GetFlags() & MI_NOTE_SOURCE) {
        if (IPlug* reserve = cug.FindPlugByName(CString(u"Polyphony Reserve")))
            container->SetPolyphonyReserve(StringToInt(reserve->GetValueText()));
        if (IPlug* polyphony = cug.FindPlugByName(CString(u"Polyphony")))
            container->SetPolyphony(StringToInt(polyphony->GetValueText()));
    }
    return module;
}

void BuildModuleFromDocument(ug_base& module, CUG& cug, VnAudioMaster* master)
{
    // An audio master the module already has is kept; the argument fills a gap.
    if (!module.audio_master && master) module.audio_master = master;
    PinList own;
    module.ListPins(own);
    Module_Info* type = cug.GetType();
    const bool pins_from_class = type && (type->GetFlags() & MI_PINS_FROM_DSP);
    for (IPlug* pin : cug.Plugs()) {
        if (!OnProcessingSide(pin)) continue;
        UPlug* plug = nullptr;
        // These pins are made from direction and datatype alone, without a description. The spare
        // one gets no plug, and InitModulePlugValues leaves it out of its count too.
        if (pin->IsVariablePin() || pin->AutoDuplicate()) {
            if (pin->IsSpare()) continue;
            plug = new UPlug(&module, pin->GetDirection(), pin->GetDatatype());
        } else if (!pins_from_class) {
            InterfaceObject* d = type ? type->FindPin(pin->GetPlugId()) : nullptr;
            // A document pin whose id the type does not describe gets no plug.
            if (!d) continue;
            plug = new UPlug(&module, FromInterfaceObject(*d));
            // The plug carries the document pin's id, the same id it is bound under on the next
            // line.
            plug->plug_id = pin->GetPlugId();
            module.BindPlugVariable(pin->GetPlugId(), plug);
        } else {
            const int id = pin->GetPlugId();
            // Here the pin id is an index into the module's own list. With three listed pins, ids
            // 0 to 2 get a plug, while -1 and 3 are passed over.
            if (id < 0 || id >= static_cast<int>(own.size())) continue;
            plug = new UPlug(&module, own[static_cast<size_t>(id)]);
        }
        module.AddPlug(plug);
    }
    module.document_object = &cug;
    // Messages are addressed by the document module's handle, so the processing object is
    // registered under that same handle. A module built alone has no audio master and is not
    // registered.
    if (module.audio_master) module.AudioMaster()->RegisterMsgTarget(&module, cug.GetHandle());
    // Runs after the loop, when the plugs, the back-pointer and the handle are in place.
    module.SetupPlugs();
}

void BuildDspPartner(CUG& cug, ug_base& module)
{
    ug_container* container = module.GetParentContainer();
    // The partner has to share the module's container, so a module not yet placed gets no partner.
    if (!container) return;
    ug_base* partner = cug.CreateDspPartner();
    if (!partner) return;
    partner->audio_master = module.audio_master;
    partner->patch_parameter_container = module.patch_parameter_container;
    container->AddModule(partner);
    BuildModuleFromDocument(*partner, cug, module.AudioMaster());
    // Joined last, once the partner is in the container and has its plugs.
    cug.LinkDspPartner();
}

void BuildModuleFromType(ug_base& module, Module_Info* info)
{
    // Fills in what the module lacks from its container, so parent_container must be set before
    // this call. Values already present are kept.
    if (ug_container* container = module.GetParentContainer()) {
        if (!module.audio_master) module.audio_master = container->audio_master;
        if (!module.patch_parameter_container) module.patch_parameter_container = container->patch_parameter_container;
    }
    // There is no document module to lend a handle, so the audio master assigns one.
    if (module.audio_master) module.AudioMaster()->AssignHandle(&module);
    // A null type record also falls back to the pins the module lists itself.
    const bool pins_from_class = !info || (info->GetFlags() & MI_PINS_FROM_DSP);
    if (pins_from_class) {
        PinList own;
        module.ListPins(own);
        for (const PinDescription& d : own) module.AddPlug(new UPlug(&module, d));
    } else {
        // Positions are read from 0 until one has no pin: with pins at 0, 1 and 2 the loop ends at
        // n = 3.
        for (int n = 0; InterfaceObject* d = info->GetPinByPosition(n); ++n)
            module.AddPlug(new UPlug(&module, FromInterfaceObject(*d)));
    }
    module.SetupPlugs();
}

void InitModulePlugValues(ug_base& module)
{
    CUG* cug = DocumentOf(module);
    if (!cug) return;
    int index = 0;
    for (IPlug* pin : cug->Plugs()) {
        if (!OnProcessingSide(pin) || pin->IsSpare()) continue;
        // The index moves on before the checks below, so a pin that needs no initial value still
        // uses up its plug. Moving the increment after them would shift each later value to the
        // wrong plug.
        UPlug* plug = module.PlugAt(index++);
        if (!plug || !pin->NeedsInitialValue()) continue;
        // A host control's value comes from the host parameter, so the plug is attached to that
        // parameter and the default text is not used.
        if (pin->IsHostControl()) {
            if (CPatchManager* manager = cug->GetPatchManager())
                if (PatchParameter_base* p = manager->GetHostParameter(pin->GetHostControlName(), true))
                    p->AddDspPlug(plug);
        } else {
            plug->SetValueFromString(pin->GetDefault().str());
        }
    }
}

void LinkBoundaryPlugs(CUG& io_module)
{
    if (!io_module.GetDspModule() || !(io_module.GetModuleFlags() & MI_IO_MODULE)) return;
    for (IPlug* pin : io_module.Plugs()) {
        auto* boundary = dynamic_cast<CPlugIO4*>(pin);
        if (!boundary || boundary->IsUiCommunication()) continue;
        CPlugIO4* partner = boundary->GetPartner();
        CUG* outside = partner ? partner->GetOwner() : nullptr;
        // A boundary pin without a partner, or whose partner has no owner, stays unjoined.
        if (!outside) continue;
        UPlug* inner = io_module.GetDspPlug(boundary);
        UPlug* outer = outside->GetDspPlug(partner);
        if (!inner || !outer) continue;
        // Both directions are set together, and only when both plugs exist, so this function
        // leaves no one-sided link.
        inner->boundary_peer = outer;
        outer->boundary_peer = inner;
    }
}
