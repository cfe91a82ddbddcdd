#include "document/ProjectLinkCheck.h"

#include <unordered_set>
#include <vector>

#include "document/CContainer.h"
#include "document/CPlug4.h"
#include "document/CUG.h"
#include "document/it_doc_ob.h"
#include "engine/PinDescription.h"
#include "parameters/CPatchManager.h"
#include "parameters/PatchParameter_base.h"
#include "registry/IPlug.h"
#include "registry/InterfaceObject.h"
#include "registry/ModuleRegistry.h"
#include "registry/ModuleTypeFlags.h"
#include "registry/Module_Info.h"

namespace {

bool OnProcessingSide(bool ui, bool dspAndUi)
{
    return !ui || dspAndUi;
}

bool IsVariable(IPlug* pin)
{
    return pin->IsVariablePin() || pin->AutoDuplicate();
}

// The pin's description is its own copy or one of a record the registry keeps.
bool DescriptionIsKept(IPlug* pin, const ModuleRegistry& registry)
{
    auto* plug = dynamic_cast<CPlug4*>(pin);
    if (!plug) return true;
    auto* description = dynamic_cast<InterfaceObject*>(plug->InnermostDescription());
    if (!description) return false;
    if (description->IsOwnedByPin()) return true;
    const Module_Info* owner = Module_Info::OwnerOf(description);
    return owner && registry.Holds(owner) && !registry.IsSurplus(owner);
}

// The processing pins of a type, in the order the engine builds them: each
// fixed pin, and null where the type lists pins that repeat (a module holds
// any number of those there, spares included).
std::vector<const InterfaceObject*> ProcessingPinSlots(const Module_Info& type)
{
    std::vector<const InterfaceObject*> slots;
    for (int n = 0; InterfaceObject* d = type.GetPinByPosition(n); ++n) {
        const uint32_t flags = d->Flags();
        if (!OnProcessingSide(flags & IO_UI_COMMUNICATION, flags & IO_DSP_AND_UI)) continue;
        const bool repeats = (flags & (IO_AUTO_DUPLICATE | IO_VARIABLE_PIN)) != 0;
        if (repeats && !slots.empty() && slots.back() == nullptr) continue;
        slots.push_back(repeats ? nullptr : d);
    }
    return slots;
}

// The module's processing pins: its type's fixed pins in order, with
// repeating ones only where the type lists them.
bool ProcessingPinsMatchType(CUG* module)
{
    // Before the relink a module may still hold an archived copy of its
    // type: the engine builds from the registered one.
    Module_Info* type = module->GetType();
    if (type)
        if (Module_Info* registered = LookupModuleInfo(type->GetId())) type = registered;
    if (!type || (type->GetFlags() & MI_IO_MODULE) || dynamic_cast<CContainer*>(module)) return true;
    const std::vector<const InterfaceObject*> slots = ProcessingPinSlots(*type);
    size_t next = 0;
    auto skipRepeating = [&] {
        while (next < slots.size() && slots[next] == nullptr) ++next;
    };
    for (IPlug* pin : module->Plugs()) {
        if (!OnProcessingSide(pin->IsUiCommunication(), pin->IsDspAndUi())) continue;
        if (IsVariable(pin)) {
            if (!pin->IsSpare() && (next == slots.size() || slots[next] != nullptr)) return false;
            continue;
        }
        skipRepeating();
        if (next == slots.size()) return false;
        const InterfaceObject* expected = slots[next++];
        if (pin->GetPlugId() != expected->PinId() || pin->GetDirection() != expected->Direction() ||
            pin->GetDatatype() != expected->Datatype())
            return false;
    }
    skipRepeating();
    return next == slots.size();
}

}  // namespace

bool AreProjectLinksSound(CContainer* root, LinkCheck check)
{
    if (!root) return true;
    const ModuleRegistry& registry = ModuleRegistry::Instance();
    std::vector<CUG*> modules{root};
    it_doc_ob_recursive it(root);
    for (it.First(); !it.IsDone(); it.Next())
        if (auto* module = dynamic_cast<CUG*>(it.Current())) modules.push_back(module);
    const std::unordered_set<const CUG*> tree(modules.begin(), modules.end());

    for (CUG* module : modules) {
        if (check == LinkCheck::Descriptions) {
            for (IPlug* pin : module->Plugs())
                if (!DescriptionIsKept(pin, registry)) return false;
            continue;
        }
        if (!ProcessingPinsMatchType(module)) return false;
        auto* container = dynamic_cast<CContainer*>(module);
        CPatchManager* manager = container ? container->GetOwnPatchManager() : nullptr;
        if (!manager) continue;
        for (PatchParameter_base* parameter : manager->Parameters())
            if (parameter && parameter->GetModule() && !tree.count(parameter->GetModule())) return false;
    }
    return true;
}
