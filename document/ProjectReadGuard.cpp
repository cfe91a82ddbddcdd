/*
 * Follows the objects a project read makes and destroys, so that a failed read can be cleared away
 * without deleting anything twice. The constructor installs the guard as lifetime observer and
 * archive listener; from then on made_ gathers addresses of objects read and dead_ of objects
 * destroyed. DiscardFailedRead works from both sets and from IsOwnedOutside. The archive has to
 * outlive the guard, whose destructor still calls it.
 */
#include "document/ProjectReadGuard.h"

#include "document/CContainer.h"
#include "document/CDocOb.h"
#include "document/ProjectSkins.h"
#include "parameters/CPatchManager.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/FailedReadDiscard.h"
#include "registry/IPlug.h"
#include "registry/IPlugDescriptionDecorator.h"
#include "registry/InterfaceObject.h"
#include "registry/ModuleRegistry.h"
#include "registry/Module_Info.h"

#include <vector>

// Guards that overlap have to end in reverse order, since each destructor puts back the observer
// its constructor replaced.
ProjectReadGuard::ProjectReadGuard(CArchive& ar) : ar_(ar), previous_(SetObjectLifetimeObserver(this))
{
    ar_.SetKeepFailedObjects(true);
    ar_.SetReadListener(this);
}

ProjectReadGuard::~ProjectReadGuard()
{
    ar_.SetReadListener(nullptr);
    SetObjectLifetimeObserver(previous_);
}

void ProjectReadGuard::OnObjectDestroyed(const CObject* object) noexcept
{
    try {
        dead_.insert(object);
    } catch (...) {
        // Out of memory while tearing down: the object may then be deleted
        // twice; nothing better is left to do.
    }
    // The replaced observer still hears of each death while this guard stands in its place.
    if (previous_) previous_->OnObjectDestroyed(object);
}

const ProjectReadGuard::PartOffsets& ProjectReadGuard::OffsetsOf(CObject* object)
{
    // A class places its interface parts at the same offsets in every
    // object, so the casts run once per class, not once per object.
    const std::type_index type(typeid(*object));
    if (auto found = offsets_.find(type); found != offsets_.end()) return found->second;
    // Casting to void gives the start of the complete object, whichever base the pointer came
    // from, so the offsets are measured from one fixed point.
    const auto* base = static_cast<const char*>(dynamic_cast<const void*>(object));
    // With several bases, a pointer to one of these interfaces can differ from the object's start.
    // The cast gives null for an interface the class lacks, and the loop below skips it.
    const void* parts[] = {object,
                           dynamic_cast<const IPlug*>(object),
                           dynamic_cast<const IPlugDescriptionDecorator*>(object),
                           dynamic_cast<const InterfaceObject*>(object),
                           dynamic_cast<const CDocOb*>(object),
                           dynamic_cast<const CPatchManager*>(object),
                           dynamic_cast<const Module_Info*>(object)};
    PartOffsets offsets;
    for (const void* part : parts)
        if (part) offsets.push_back(static_cast<const char*>(part) - base);
    return offsets_.emplace(type, std::move(offsets)).first->second;
}

void ProjectReadGuard::OnObjectRead(CObject* object) noexcept
{
    try {
        const auto* base = static_cast<const char*>(dynamic_cast<const void*>(object));
        made_.insert(base);
        for (std::ptrdiff_t offset : OffsetsOf(object)) made_.insert(base + offset);
    } catch (...) {}
}

bool ProjectReadGuard::IsOwnedOutside(const CObject* object) const
{
    if (handedOver_.count(object)) return true;
    ModuleRegistry& registry = ModuleRegistry::Instance();
    if (auto* record = dynamic_cast<const Module_Info*>(object)) return registry.Holds(record);
    if (auto* description = dynamic_cast<const InterfaceObject*>(object)) {
        // A description is owned outside only through a type record that the registry holds; with
        // no such record it is deleted with the rest of the read.
        const Module_Info* owner = Module_Info::OwnerOf(description);
        return owner && registry.Holds(owner);
    }
    if (ProjectSkins* skins = GetProjectSkins()) return skins->HoldsObject(object);
    return false;
}

void ProjectReadGuard::DiscardFailedRead(CContainer*& root) noexcept
{
    try {
        // Has to be open before the first delete, as every teardown below runs within it.
        FailedReadDiscardScope discard(made_);
        // Type records read for the surplus list are the registry's.
        ModuleRegistry::Instance().DeleteSurplusModuleInfos();
        std::vector<CObject*> alive;
        for (CObject* object : ar_.GetCreatedObjects())
            if (!dead_.count(object)) alive.push_back(object);
        if (root && made_.count(root) == 0 && !dead_.count(root))
            delete root;  // not made by this read: its own teardown applies
        // Cleared before the loop because root may itself be in the list and be deleted there. The
        // loop asks dead_ again for each object, since deleting one can destroy others further on.
        root = nullptr;
        for (CObject* object : alive)
            if (!dead_.count(object) && !IsOwnedOutside(object)) delete object;
    } catch (...) {
        root = nullptr;
    }
}

void ProjectReadGuard::AdoptTypeRecords()
{
    ModuleRegistry& registry = ModuleRegistry::Instance();
    // Dead objects are skipped before the cast, which would otherwise touch freed memory. Records
    // already held are passed over, so none is adopted twice.
    for (CObject* object : ar_.GetCreatedObjects())
        if (!dead_.count(object))
            if (auto* record = dynamic_cast<Module_Info*>(object); record && !registry.Holds(record))
                registry.AdoptProjectModuleInfo(record);
}
