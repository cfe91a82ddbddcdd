#pragma once
// Small serial classes for the archive tests.

#include "platform/mfc/CArchive.h"
#include "platform/mfc/CObject.h"

#include <memory>

// Every live test object, so a test can free what a failed or mutated read
// left behind (objects hold each other without owning).
// Thread-safe.
void TrackLive(CObject* object, bool alive);
std::size_t LiveTestObjectCount();
void DeleteLiveTestObjects();

template <class Base>
class Tracked : public Base {
public:
    Tracked() { TrackLive(this, true); }
    ~Tracked() override { TrackLive(this, false); }
};

// A graph node: a value and two references it does not own.
class TNode : public Tracked<CObject> {
    DECLARE_SERIAL(TNode)
public:
    TNode() = default;
    explicit TNode(int v) : value(v) {}
    void Serialize(CArchive& ar) override;

    int value = 0;
    CObject* next = nullptr;
    CObject* other = nullptr;
};

class TDerivedNode : public TNode {
    DECLARE_SERIAL(TDerivedNode)
public:
    void Serialize(CArchive& ar) override;
    short extra = 0;
};

// Unrelated to TNode.
class TOther : public Tracked<CObject> {
    DECLARE_SERIAL(TOther)
};

// Versionable, current schema 3; remembers the schema it was read with.
class TVersioned : public Tracked<CObject> {
    DECLARE_SERIAL(TVersioned)
public:
    void Serialize(CArchive& ar) override;
    std::uint32_t loadedSchema = 0;
    std::uint32_t secondQuery = 0;
};

// Owns its child; a chain of these nests ReadObject calls.
class TChain : public CObject {
    DECLARE_SERIAL(TChain)
public:
    void Serialize(CArchive& ar) override;
    std::unique_ptr<TChain> child;
};

// Reads one int, then fails.
class TFailing : public Tracked<CObject> {
    DECLARE_SERIAL(TFailing)
public:
    void Serialize(CArchive& ar) override;
};

// Known to the factory but without one (dynamic only).
class TAbstractish : public CObject {
    DECLARE_DYNAMIC(TAbstractish)
};

// A registry holding every class above.
const CClassRegistry& TestRegistry();
