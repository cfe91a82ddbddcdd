/*
 * Pins the byte format of objects in an archive and the rules for reading it back. Expected
 * streams are built by hand with ArchiveBytes, then compared with what StoreBytes produced or fed
 * to a LoadArchive. Classes and objects share one run of indices starting at 1, given in the order
 * they are first met, and the index comments in the tests count on that. Later tests cover class
 * checks, schemas, failed reads, nesting limits and the choice of registry.
 */
#include "TestClasses.h"
#include "platform/mfc/CArchive.h"
#include "testkit/ArchiveBytes.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <set>

using vn::testkit::ArchiveBytes;
using vn::testkit::LoadArchive;
using vn::testkit::StoreBytes;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Deletes every distinct object it is given.
struct Owned {
    // A set, because back references return a pointer that was already handed in, and it must be
    // deleted once.
    std::set<CObject*> objects;
    CObject* operator()(CObject* o)
    {
        // Null passes through unrecorded, so a ReadObject call can be wrapped whatever it returns.
        if (o) objects.insert(o);
        return o;
    }
    ~Owned()
    {
        for (CObject* o : objects) delete o;
    }
};

// A TNode's data: value, then two null references.
ArchiveBytes& NodeData(ArchiveBytes& b, int value)
{
    return b.Int(value).NullObject().NullObject();
}

// Runs f and answers the cause of its CArchiveException, or -1 when it returns normally. Other
// exception types are not caught here and reach the test.
int Cause(const std::function<void()>& f)
{
    try {
        f();
    } catch (const CArchiveException& e) {
        return e.m_cause;
    }
    return -1;
}

TEST(ArchiveObjects, HandWrittenTagsDecode)
{
    // Indices: 1 class TNode, 2 first node, 3 second node, 4 third (read by a
    // big class tag); then references by small and big object tags.
    ArchiveBytes b;
    b.NullObject();
    // A class name is spelled out once. The two nodes after this one refer to it by index 1, first
    // with a small tag and then with a big one.
    NodeData(b.NewClass("TNode", 1), 10);
    NodeData(b.ClassRef(1), 20);
    NodeData(b.ClassRef(1, true), 30);
    b.ObjectRef(2).ObjectRef(3, true).ObjectRef(4);
    b.ObjectRef(0, true);  // a big tag of 0 is the null object too

    LoadArchive load(b, &TestRegistry());
    Owned own;
    EXPECT_EQ(load.ar().ReadObject(nullptr), nullptr);
    auto* first = dynamic_cast<TNode*>(own(load.ar().ReadObject(RUNTIME_CLASS(TNode))));
    // Asking for CObject accepts a TNode, since a class derived from the requested one is enough.
    auto* second = dynamic_cast<TNode*>(own(load.ar().ReadObject(RUNTIME_CLASS(CObject))));
    auto* third = dynamic_cast<TNode*>(own(load.ar().ReadObject(nullptr)));
    ASSERT_TRUE(first && second && third);
    EXPECT_EQ(first->value, 10);
    EXPECT_EQ(second->value, 20);
    EXPECT_EQ(third->value, 30);
    // Back references must give the same pointers as before, not copies, so they need no second
    // entry in own.
    EXPECT_EQ(load.ar().ReadObject(RUNTIME_CLASS(TNode)), first);
    EXPECT_EQ(load.ar().ReadObject(nullptr), second);
    EXPECT_EQ(load.ar().ReadObject(nullptr), third);
    EXPECT_EQ(load.ar().ReadObject(nullptr), nullptr);
    EXPECT_EQ(load.Remaining(), 0u);
}

TEST(ArchiveObjects, IndicesAboveTheSmallTagRangeUseBigTags)
{
    // 0x7FFE objects mapped first: the class gets index 0x7FFF, the object
    // 0x8000; both must be written with the big tag.
    std::vector<std::unique_ptr<TNode>> fillers(0x7FFE);
    for (auto& f : fillers) f = std::make_unique<TNode>();
    TNode node(5);
    const Bytes stored = StoreBytes([&](CArchive& ar) {
        for (const auto& f : fillers) ar.MapObject(f.get());
        // The first write emits class and data; the second finds the node mapped and emits just a
        // reference to 0x8000.
        ar << static_cast<const CObject*>(&node) << static_cast<const CObject*>(&node);
        ar << static_cast<const CObject*>(fillers[0x7FFD].get());  // index 0x7FFE: last small tag
        TNode another(6);
        ar << static_cast<const CObject*>(&another);
    });
    ArchiveBytes expected;
    NodeData(expected.NewClass("TNode", 1), 5);
    expected.ObjectRef(0x8000, true).ObjectRef(0x7FFE);
    // The class is already known, so the second node needs only its index. 0x7FFF is one above the
    // last small tag and therefore takes the big form.
    NodeData(expected.ClassRef(0x7FFF, true), 6);
    EXPECT_EQ(stored, expected.bytes());

    LoadArchive load(stored, &TestRegistry());
    // The reader has to map the same fillers in the same order, or its indices would not line up
    // with those in the stream.
    for (const auto& f : fillers) load.ar().MapObject(f.get());
    Owned own;
    CObject* read = own(load.ar().ReadObject(RUNTIME_CLASS(TNode)));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(static_cast<TNode*>(read)->value, 5);
    EXPECT_EQ(load.ar().ReadObject(nullptr), read);
    EXPECT_EQ(load.ar().ReadObject(nullptr), fillers[0x7FFD].get());
    auto* last = dynamic_cast<TNode*>(own(load.ar().ReadObject(nullptr)));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->value, 6);
}

TEST(ArchiveObjects, GraphWithSharingAndCycleRoundTrips)
{
    // a -> b -> a (cycle); a and b share c; c refers to itself.
    TNode a(1), b(2);
    TDerivedNode c;
    c.value = 3;
    c.extra = -4;
    a.next = &b;
    a.other = &c;
    b.next = &a;
    b.other = &c;
    c.next = &c;
    // Storing a alone is enough: b and c are reached through its links. Writing goes depth first,
    // so b is complete, with c inside it, before a's second link is written.
    const Bytes stored = StoreBytes([&](CArchive& ar) { ar << static_cast<const CObject*>(&a); });

    // The format, pinned: 1 class TNode, 2 a, 3 b, then a back reference
    // to a, 4 class TDerivedNode, 5 c with a self reference; a's reference
    // to c at last.
    ArchiveBytes expected;
    expected.NewClass("TNode", 1).Int(1);
    expected.ClassRef(1).Int(2).ObjectRef(2);
    // The 5 is c's own index, used within c's data. An object must get its index before its
    // members are handled, or a self reference could not be expressed.
    expected.NewClass("TDerivedNode", 1).Int(3).ObjectRef(5).NullObject().Short(-4);
    expected.ObjectRef(5);
    EXPECT_EQ(stored, expected.bytes());

    LoadArchive load(stored, &TestRegistry());
    Owned own;
    auto* la = dynamic_cast<TNode*>(own(load.ar().ReadObject(RUNTIME_CLASS(TNode))));
    ASSERT_NE(la, nullptr);
    // The nodes do not own each other, so b and c have to be recorded separately for deletion.
    auto* lb = dynamic_cast<TNode*>(own(la->next));
    auto* lc = dynamic_cast<TDerivedNode*>(own(la->other));
    ASSERT_TRUE(lb && lc);
    EXPECT_EQ(lb->next, la);
    EXPECT_EQ(lb->other, lc);
    EXPECT_EQ(lc->next, lc);
    EXPECT_EQ(lc->other, nullptr);
    EXPECT_EQ(la->value, 1);
    EXPECT_EQ(lb->value, 2);
    EXPECT_EQ(lc->value, 3);
    EXPECT_EQ(lc->extra, -4);
    // Three distinct objects show that the shared c was restored once and not copied for its
    // second user.
    EXPECT_EQ(own.objects.size(), 3u);
}

TEST(ArchiveObjects, ClassesAreCheckedAgainstTheRequestedClass)
{
    const CClassRegistry& reg = TestRegistry();
    // These streams are shared by several rows below. In the node streams index 1 is the class and
    // 2 the first node, which is what the later references count on.
    ArchiveBytes otherFirst;
    otherFirst.NewClass("TOther", 1);
    ArchiveBytes nodeThenRef;
    NodeData(nodeThenRef.NewClass("TNode", 1), 1);
    nodeThenRef.ObjectRef(2);
    ArchiveBytes nodeThenClassRef;
    NodeData(nodeThenClassRef.NewClass("TNode", 1), 1);
    NodeData(nodeThenClassRef.ClassRef(1), 2);

    // Each row is a stream whose read after the skipped ones must fail with the given cause. A
    // null requested class leaves the class unrestricted, so those failures come from the stream
    // or the registry alone. The last two rows mix up the index kinds: 1 exists but is a class, 2
    // exists but is an object.
    const struct {
        const char* name;
        ArchiveBytes bytes;
        const CRuntimeClass* requested;
        int skip;  // objects read without a check before the checked one
        int cause;
    } cases[] = {
        {"unknown name", ArchiveBytes().NewClass("NoSuchClass", 1), nullptr, 0, CArchiveException::badClass},
        {"name case differs", ArchiveBytes().NewClass("tnode", 1), nullptr, 0, CArchiveException::badClass},
        {"unrelated new class", otherFirst, RUNTIME_CLASS(TNode), 0, CArchiveException::badClass},
        {"base where derived asked", ArchiveBytes().NewClass("TNode", 1), RUNTIME_CLASS(TDerivedNode), 0,
         CArchiveException::badClass},
        {"unrelated object reference", nodeThenRef, RUNTIME_CLASS(TOther), 1, CArchiveException::badClass},
        {"unrelated class reference", nodeThenClassRef, RUNTIME_CLASS(TOther), 1, CArchiveException::badClass},
        {"no factory", ArchiveBytes().NewClass("TAbstractish", 1), nullptr, 0, CArchiveException::badClass},
        {"schema differs", ArchiveBytes().NewClass("TNode", 2), nullptr, 0, CArchiveException::badSchema},
        {"schema zero", ArchiveBytes().NewClass("TNode", 0), nullptr, 0, CArchiveException::badSchema},
        {"class index unused", ArchiveBytes().ClassRef(1), nullptr, 0, CArchiveException::badIndex},
        {"class index zero", ArchiveBytes().ClassRef(0), nullptr, 0, CArchiveException::badIndex},
        {"big class index unused", ArchiveBytes().ClassRef(0x12345, true), nullptr, 0, CArchiveException::badIndex},
        {"object index unused", ArchiveBytes().ObjectRef(7), nullptr, 0, CArchiveException::badIndex},
        {"object index names a class", ArchiveBytes(nodeThenRef).ObjectRef(1), nullptr, 2, CArchiveException::badIndex},
        {"class index names an object", ArchiveBytes(nodeThenRef).ClassRef(2), nullptr, 2, CArchiveException::badIndex},
    };
    for (const auto& c : cases) {
        LoadArchive load(c.bytes, &reg);
        Owned own;
        // Reads the valid leading objects so that their indices exist. With a skip of 2 the second
        // read returns the first node again, which own records once.
        for (int k = 0; k < c.skip; ++k) own(load.ar().ReadObject(nullptr));
        EXPECT_EQ(Cause([&] { own(load.ar().ReadObject(c.requested)); }), c.cause) << c.name;
    }
}

TEST(ArchiveObjects, VersionableClassTakesAnySchemaAndReportsIt)
{
    for (const std::uint16_t schema : {0, 1, 3, 7, 0xFFFE}) {
        // The second object is only a reference to class 1 and carries no schema of its own, so
        // its value has to come from the class entry.
        LoadArchive load(ArchiveBytes().NewClass("TVersioned", schema).ClassRef(1), &TestRegistry());
        std::unique_ptr<CObject> first(load.ar().ReadObject(RUNTIME_CLASS(TVersioned)));
        std::unique_ptr<CObject> second(load.ar().ReadObject(RUNTIME_CLASS(TVersioned)));
        for (CObject* o : {first.get(), second.get()}) {
            auto* v = dynamic_cast<TVersioned*>(o);
            ASSERT_NE(v, nullptr);
            EXPECT_EQ(v->loadedSchema, schema);  // a class reference keeps the stored schema
            // Within one Serialize call the schema can be fetched once; asking again gives all
            // bits set.
            EXPECT_EQ(v->secondQuery, 0xFFFFFFFFu);
        }
    }
    // Stored with the number alone; the flag is not part of the file.
    TVersioned v;
    EXPECT_EQ(StoreBytes([&](CArchive& ar) { ar << static_cast<const CObject*>(&v); }),
              ArchiveBytes().NewClass("TVersioned", 3).bytes());
}

TEST(ArchiveObjects, FailedReadDeletesTheNewObjectAndLeavesNoDanglingIndex)
{
    // The failing object's index must not answer its freed memory later.
    LoadArchive load(ArchiveBytes().NewClass("TFailing", 1).Int(0).ObjectRef(2), &TestRegistry());
    // The exception from Serialize arrives with its own type, not turned into an archive
    // exception. The archive stays usable, as the next read shows.
    EXPECT_THROW(load.ar().ReadObject(nullptr), std::runtime_error);
    EXPECT_EQ(Cause([&] { load.ar().ReadObject(nullptr); }), CArchiveException::badIndex);
}

// Builds depth nested objects. A TChain's only data is its child, so Chain(3) is a new class tag,
// two class references and a null that ends the innermost object.
ArchiveBytes Chain(int depth)
{
    ArchiveBytes b;
    b.NewClass("TChain", 1);
    for (int k = 1; k < depth; ++k) b.ClassRef(1);
    return b.NullObject();
}

TEST(ArchiveObjects, NestingDeeperThanTheLimitIsRefused)
{
    for (const unsigned limit : {100u, 101u}) {  // 100 objects and the null that ends them
        LoadArchive load(Chain(100), &TestRegistry());
        load.ar().SetMaxDepth(limit);
        std::unique_ptr<CObject> root;
        // Reading 100 objects takes 101 nested ReadObject calls, the innermost returning null. A
        // limit of 100 therefore fails at that null and 101 is just enough.
        const int cause = Cause([&] { root.reset(load.ar().ReadObject(RUNTIME_CLASS(TChain))); });
        if (limit == 100) {
            EXPECT_EQ(cause, CArchiveException::genericException);
            continue;
        }
        EXPECT_EQ(cause, -1);
        int depth = 0;
        for (auto* c = dynamic_cast<TChain*>(root.get()); c; c = c->child.get()) ++depth;
        EXPECT_EQ(depth, 100);
    }
    // Far deeper than the main thread's stack: stopped by the stack guard.
    LoadArchive load(Chain(1000000), &TestRegistry());
    // The delete matters only if the read should succeed; it keeps the test from leaking the chain
    // in that case.
    EXPECT_EQ(Cause([&] { delete load.ar().ReadObject(nullptr); }), CArchiveException::genericException);
}

// Reads a chain nested far deeper than any stack on a thread with a small
// stack: the read must stop with an exception, not overflow.
TEST(ArchiveNestingThreads, DeepNestingOnASmallStackIsRefused)
{
    // Carries the input to the thread and the result back. The chain is built here, so the small
    // stack is used for reading and not for preparing the data.
    struct Job {
        ArchiveBytes bytes = Chain(1000000);
        int cause = -1;
    } job;
    pthread_attr_t attr;
    ASSERT_EQ(pthread_attr_init(&attr), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attr, 512 * 1024), 0);
    pthread_t thread;
    ASSERT_EQ(pthread_create(
                  &thread, &attr,
                  [](void* p) -> void* {
                      auto* j = static_cast<Job*>(p);
                      LoadArchive load(j->bytes, &TestRegistry());
                      // The exception has to be caught on this thread, because one leaving the
                      // thread function would end the process.
                      j->cause = Cause([&] { delete load.ar().ReadObject(nullptr); });
                      return nullptr;
                  },
                  &job),
              0);
    // The job lives on this function's stack and the thread writes to it, so the join must come
    // before cause is read or the function returns.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    EXPECT_EQ(job.cause, CArchiveException::genericException);
}

TEST(ArchiveObjects, StoringAnUnserialisableClassIsRefused)
{
    // With no dynamic declaration of its own, the class answers CObject's runtime class, whose
    // lack of a schema is what WriteObject refuses.
    class Plain : public CObject {};
    Plain plain;  // runtime class of CObject: no schema
    EXPECT_EQ(Cause([&] { StoreBytes([&](CArchive& ar) { ar.WriteObject(&plain); }); }), CArchiveException::badClass);
}

TEST(ArchiveObjects, ReadClassAndSerializeClass)
{
    // The class takes index 1 with the first call, so the second one shrinks to a reference. No
    // object is needed between them.
    const Bytes stored = StoreBytes([](CArchive& ar) {
        ar.SerializeClass(RUNTIME_CLASS(TNode));
        ar.WriteClass(RUNTIME_CLASS(TNode));
    });
    EXPECT_EQ(stored, ArchiveBytes().NewClass("TNode", 1).ClassRef(1).bytes());
    LoadArchive load(stored, &TestRegistry());
    std::uint32_t schema = 0;
    // The requested class is only a bound: the call answers the class found in the stream, here
    // TNode for a request of CObject.
    EXPECT_EQ(load.ar().ReadClass(RUNTIME_CLASS(CObject), &schema), RUNTIME_CLASS(TNode));
    EXPECT_EQ(schema, 1u);
    // On a loading archive the same call reads a class and checks it, here the reference to index
    // 1.
    load.ar().SerializeClass(RUNTIME_CLASS(TNode));
    for (const std::uint32_t tag : {0u, 1u}) {  // an object tag (even null) where a class is expected
        LoadArchive objectTag(ArchiveBytes().ObjectRef(tag), &TestRegistry());
        EXPECT_EQ(Cause([&] { objectTag.ar().ReadClass(); }), CArchiveException::badIndex);
    }
}

TEST(ArchiveObjects, TypedExtractionThroughTheSerialOperator)
{
    ArchiveBytes b;
    // NodeData returns the builder, so the short lands right behind the base fields, where
    // TDerivedNode reads extra.
    NodeData(b.NewClass("TDerivedNode", 1), 9).Short(2);
    b.NewClass("TOther", 1);
    LoadArchive load(b, &TestRegistry());
    TNode* node = nullptr;
    // The typed operator takes its requested class from the pointer type, so a TDerivedNode is
    // accepted for a TNode pointer and the TOther behind it is not.
    load.ar() >> node;
    std::unique_ptr<TNode> owner(node);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->value, 9);
    EXPECT_TRUE(node->IsKindOf(RUNTIME_CLASS(TDerivedNode)));
    TNode* wrong = nullptr;
    EXPECT_EQ(Cause([&] { load.ar() >> wrong; }), CArchiveException::badClass);
}

TEST(ArchiveObjects, RoundTripHelperKeepsTheDynamicClass)
{
    TDerivedNode node;
    node.value = 12;
    node.extra = 3;
    // The link to itself must come back pointing at the copy; if it still pointed at the source
    // node, the identity check below would fail.
    node.next = &node;
    const std::unique_ptr<TNode> back = vn::testkit::RoundTripObject<TNode>(node, TestRegistry());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetRuntimeClass(), RUNTIME_CLASS(TDerivedNode));
    EXPECT_EQ(back->value, 12);
    EXPECT_EQ(back->next, back.get());
    EXPECT_EQ(static_cast<TDerivedNode*>(back.get())->extra, 3);
}

TEST(ArchiveObjects, GlobalRegistryIsTheDefault)
{
    const CRuntimeClass* cls = RUNTIME_CLASS(TOther);
    ASSERT_TRUE(AfxRegisterClass(cls));
    {
        // No registry is passed, so the class name is looked up in the global one.
        LoadArchive load(ArchiveBytes().NewClass("TOther", 1));
        std::unique_ptr<CObject> o(load.ar().ReadObject(cls));
        EXPECT_NE(o, nullptr);
    }
    // Takes the class out again, both to leave the global registry without it and to show that
    // passing the wanted class to ReadObject does not help: the name in the stream must still be
    // found by lookup.
    CClassRegistry::Global().Unregister(cls);
    LoadArchive load(ArchiveBytes().NewClass("TOther", 1));
    EXPECT_EQ(Cause([&] { delete load.ar().ReadObject(cls); }), CArchiveException::badClass);
}

}  // namespace
