/*
 * Walks a container tree and answers false at the first broken link. Walk first gathers the pins
 * and wires of every level, because the ends of a wire can only be judged once all pins are known.
 * Then each wire is checked against the pins, and each pin's wire list against the wires.
 */
#include "document/ProjectGraphCheck.h"

#include "document/CContainer.h"
#include "document/CLine2.h"
#include "document/CPlug4.h"
#include "document/CUG.h"
#include "platform/mfc/CObList.h"
#include "registry/IPlug.h"
#include "registry/IPlugDescriptionDecorator.h"
#include "registry/InterfaceObject.h"

#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// The longest description chain a pin may have: a root and its decorators.
constexpr int kMaxChainLength = 64;

// One object serves the whole recursion, so something shared by two distant containers is found as
// a second insertion.
struct Walk {
    std::unordered_set<const CObject*> children;
    std::unordered_set<const IPlugDescriptionDecorator*> chainElements;

    // Each element belongs to one pin, except the module types' shared
    // descriptions; no pin is a description of another.
    bool Chain(IPlug* pin)
    {
        auto* plug = dynamic_cast<CPlug4*>(pin);
        // A pin of another class has no chain to examine here and passes.
        if (!plug) return true;
        int length = 0;
        for (IPlugDescriptionDecorator* element = plug->FirstDescription(); element; element = element->GetInner()) {
            // The limit also ends a loop made only of InterfaceObject elements, which are not
            // recorded below. A chain of 64 passes, one of 65 fails.
            if (++length > kMaxChainLength || dynamic_cast<IPlug*>(element)) return false;
            if (!dynamic_cast<InterfaceObject*>(element) && !chainElements.insert(element).second) return false;
        }
        return true;
    }

    std::unordered_set<const IPlug*> pins;
    std::unordered_set<const CPatchManager*> managers;
    std::vector<CLine2*> wires;

    // Every pin of the module is its own, met once, with a sound chain.
    bool Pins(CUG* module)
    {
        for (IPlug* pin : module->Plugs())
            if (!pin || pin->GetOwner() != module || !pins.insert(pin).second || !Chain(pin)) return false;
        return true;
    }

    bool Container(CContainer* container)
    {
        // Null is accepted: such a container has no manager of its own.
        if (CPatchManager* manager = container->GetOwnPatchManager())
            if (!managers.insert(manager).second) return false;
        std::vector<CContainer*> inner;
        const CObList& list = container->Children();
        for (POSITION pos = list.GetHeadPosition(); pos;) {
            CObject* child = list.GetNext(pos);
            // The root was entered beforehand, so a container that holds itself or one of its
            // ancestors fails here, which keeps the recursion finite.
            if (!child || !children.insert(child).second) return false;
            if (auto* wire = dynamic_cast<CLine2*>(child)) {
                wires.push_back(wire);
                continue;
            }
            auto* module = dynamic_cast<CUG*>(child);
            if (!module || !Pins(module)) return false;
            if (auto* nested = dynamic_cast<CContainer*>(module)) inner.push_back(nested);
        }
        for (CContainer* nested : inner)
            if (!Container(nested)) return false;
        return true;
    }
};

}  // namespace

bool IsProjectGraphSound(CContainer* root)
{
    if (!root) return true;
    Walk walk;
    walk.children.insert(root);
    // The root is in no child list, so its pins have to be checked separately.
    if (!walk.Pins(root) || !walk.Container(root)) return false;

    std::unordered_set<const CObject*> wires(walk.wires.begin(), walk.wires.end());
    for (CLine2* wire : walk.wires) {
        IPlug* from = wire->GetFrom();
        IPlug* to = wire->GetTo();
        // Both ends must be different pins met during the walk; a pin outside the tree fails.
        if (!from || !to || from == to || !walk.pins.count(from) || !walk.pins.count(to)) return false;
    }
    for (const IPlug* constPin : walk.pins) {
        auto* pin = const_cast<IPlug*>(constPin);
        std::unordered_set<const CObject*> listed;
        const CObList& list = pin->GetWires();
        for (POSITION pos = list.GetHeadPosition(); pos;) {
            CObject* element = list.GetNext(pos);
            // Membership in wires proves that the element is a CLine2, which makes the static_cast
            // below valid. The second test rejects a wire listed twice by the same pin.
            if (!wires.count(element) || !listed.insert(element).second) return false;
            auto* wire = static_cast<CLine2*>(element);
            // A listed wire must have this pin at one of its ends.
            if (wire->GetFrom() != pin && wire->GetTo() != pin) return false;
        }
    }
    return true;
}
