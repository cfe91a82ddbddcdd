/*
 * Implements the serialisable test objects and keeps a set of those alive, so graphs whose links
 * own nothing can still be freed. Tracked's constructor and destructor feed the set through
 * TrackLive, and DeleteLiveTestObjects drains it.
 */
#include "TestClasses.h"

#include <mutex>
#include <set>
#include <stdexcept>

IMPLEMENT_SERIAL(TNode, CObject, 1)
IMPLEMENT_SERIAL(TDerivedNode, TNode, 1)
IMPLEMENT_SERIAL(TOther, CObject, 1)
IMPLEMENT_SERIAL(TVersioned, CObject, 3 | VERSIONABLE_SCHEMA)
IMPLEMENT_SERIAL(TChain, CObject, 1)
IMPLEMENT_SERIAL(TFailing, CObject, 1)
IMPLEMENT_RUNTIMECLASS_NAMED(TAbstractish, CObject, "TAbstractish", 1, nullptr)

namespace {
std::mutex gLiveMutex;
std::set<CObject*> gLive;
}  // namespace

void TrackLive(CObject* object, bool alive)
{
    std::lock_guard lock(gLiveMutex);
    if (alive)
        gLive.insert(object);
    else
        gLive.erase(object);
}

std::size_t LiveTestObjectCount()
{
    std::lock_guard lock(gLiveMutex);
    return gLive.size();
}

void DeleteLiveTestObjects()
{
    for (;;) {
        CObject* next = nullptr;
        {
            // The lock ends before the delete: the destructor calls TrackLive, which takes the
            // same non-recursive mutex. That call also erases the pointer, which is what moves the
            // loop on.
            std::lock_guard lock(gLiveMutex);
            if (gLive.empty()) return;
            next = *gLive.begin();
        }
        delete next;
    }
}

void TNode::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << value << next << other;
    } else {
        ar >> value;
        // Passing nullptr accepts an object of whatever class the stream names. Nested objects are
        // read completely inside this call, before other is reached.
        next = ar.ReadObject(nullptr);
        other = ar.ReadObject(nullptr);
    }
}

void TDerivedNode::Serialize(CArchive& ar)
{
    TNode::Serialize(ar);
    if (ar.IsStoring())
        ar << extra;
    else
        ar >> extra;
}

void TVersioned::Serialize(CArchive& ar)
{
    if (ar.IsLoading()) {
        loadedSchema = ar.GetObjectSchema();
        // Asked twice on purpose, so a test can see that the schema is answered once per object.
        secondQuery = ar.GetObjectSchema();
    }
}

void TChain::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << static_cast<const CObject*>(child.get());
    } else {
        TChain* c = nullptr;
        ar >> c;
        child.reset(c);
    }
}

void TFailing::Serialize(CArchive& ar)
{
    int v = 0;
    // The int is consumed first, so the failure comes midway through an object and the archive
    // stands at the next tag.
    ar >> v;
    throw std::runtime_error("refused");
}

const CClassRegistry& TestRegistry()
{
    // Both statics are set up once, on the first call, and the reference stays valid for later
    // callers on other threads.
    static const CClassRegistry& registry = []() -> const CClassRegistry& {
        static CClassRegistry r;
        for (const CRuntimeClass* c :
             {RUNTIME_CLASS(TNode), RUNTIME_CLASS(TDerivedNode), RUNTIME_CLASS(TOther), RUNTIME_CLASS(TVersioned),
              RUNTIME_CLASS(TChain), RUNTIME_CLASS(TFailing), RUNTIME_CLASS(TAbstractish)})
            r.Register(c);
        return r;
    }();
    return registry;
}
