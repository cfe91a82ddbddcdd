#pragma once

// A project read that fails leaves a half-built object graph: objects that no
// owner took yet, wires whose pins are missing, pins whose descriptions are
// owned by a type record that failed. The guard watches every object the
// archive makes and every object that dies while the read runs; after a
// failure it deletes, in the discarding mode of FailedReadDiscard.h, each
// object the read made that nothing outside the read owns, exactly once.
// GUI thread only.

#include "platform/mfc/CArchive.h"
#include "platform/mfc/CObject.h"

#include <cstddef>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class CContainer;

class ProjectReadGuard final : public CObjectLifetimeObserver, public CArchiveReadListener {
public:
    // Makes the archive keep objects whose read failed (the guard deletes them).
    explicit ProjectReadGuard(CArchive& ar);
    ~ProjectReadGuard();
    ProjectReadGuard(const ProjectReadGuard&) = delete;
    ProjectReadGuard& operator=(const ProjectReadGuard&) = delete;

    // An object the read gave to an owner of its own (an embedded file).
    void HandedOver(const CObject* object) { handedOver_.insert(object); }

    // After a failed read: deletes root (then null) and every other object
    // the archive made that is still alive and owned by nobody outside.
    void DiscardFailedRead(CContainer*& root) noexcept;

    // After a read: type records that the objects carried but the record
    // list at the end did not name go to the registry as well, which then
    // owns every record the read made.
    void AdoptTypeRecords();

    void OnObjectDestroyed(const CObject* object) noexcept override;
    // Notes the addresses of the object and of its interface parts, by which
    // owners hold it.
    void OnObjectRead(CObject* object) noexcept override;

private:
    using PartOffsets = std::vector<std::ptrdiff_t>;
    bool IsOwnedOutside(const CObject* object) const;
    const PartOffsets& OffsetsOf(CObject* object);

    CArchive& ar_;
    CObjectLifetimeObserver* previous_;
    std::unordered_set<const CObject*> dead_;
    std::unordered_set<const CObject*> handedOver_;
    std::unordered_set<const void*> made_;
    std::unordered_map<std::type_index, PartOffsets> offsets_;
};
