/*
 * Implements run-time class identity: each record points to its base record, and a virtual call
 * yields the record of an object's own class, so IsKindOf is a walk along that chain. A registry
 * maps names to records under a reader-writer lock, and a per-thread observer hears of
 * destructions through the base destructor.
 */
#include "platform/mfc/CObject.h"

#include <mutex>
#include <new>

constinit const CRuntimeClass CObject::classCObject = {"CObject", static_cast<int>(sizeof(CObject)), kNoSchema, nullptr,
                                                       nullptr};

CObject* CRuntimeClass::CreateObject() const
{
    return m_pfnCreateObject ? m_pfnCreateObject() : nullptr;
}

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const
{
    // Records are compared by address, not name. The walk starts at this record, so a class counts
    // as derived from itself.
    for (const CRuntimeClass* c = this; c != nullptr; c = c->m_pBaseClass)
        if (c == base) return true;
    return false;
}

const CRuntimeClass* CObject::GetRuntimeClass() const
{
    return &classCObject;
}

namespace {
thread_local CObjectLifetimeObserver* t_lifetimeObserver = nullptr;
}

CObjectLifetimeObserver* SetObjectLifetimeObserver(CObjectLifetimeObserver* observer) noexcept
{
    CObjectLifetimeObserver* previous = t_lifetimeObserver;
    t_lifetimeObserver = observer;
    return previous;
}

CObject::~CObject()
{
    // Derived parts are already destroyed at this point, so the observer can use the address only
    // as an identity.
    if (t_lifetimeObserver) t_lifetimeObserver->OnObjectDestroyed(this);
}

void CObject::Serialize(CArchive&) {}

bool CObject::IsKindOf(const CRuntimeClass* cls) const
{
    return GetRuntimeClass()->IsDerivedFrom(cls);
}

CClassRegistry& CClassRegistry::Global()
{
    // Made by the start-up before anything that registers classes, so it is
    // destroyed after them when the library unloads (nothing registers from
    // a static destructor).
    static CClassRegistry registry;
    return registry;
}

bool CClassRegistry::Register(const CRuntimeClass* cls)
{
    if (cls == nullptr || cls->m_lpszClassName == nullptr) return false;
    std::unique_lock lock(mutex_);
    // try_emplace leaves a taken name untouched and yields the earlier entry, whose address tells
    // a repeat from a clash.
    const auto [it, inserted] = classes_.try_emplace(cls->m_lpszClassName, cls);
    return inserted || it->second == cls;
}

void CClassRegistry::Unregister(const CRuntimeClass* cls)
{
    if (cls == nullptr || cls->m_lpszClassName == nullptr) return;
    std::unique_lock lock(mutex_);
    const auto it = classes_.find(std::string_view(cls->m_lpszClassName));
    // A record that was refused for a taken name must not remove the entry of the one that holds
    // it.
    if (it != classes_.end() && it->second == cls) classes_.erase(it);
}

const CRuntimeClass* CClassRegistry::Find(std::string_view name) const
{
    std::shared_lock lock(mutex_);
    const auto it = classes_.find(name);
    return it == classes_.end() ? nullptr : it->second;
}

std::size_t CClassRegistry::Count() const
{
    std::shared_lock lock(mutex_);
    return classes_.size();
}
