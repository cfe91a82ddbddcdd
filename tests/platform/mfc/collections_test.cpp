/*
 * Checks the object list, the string array and the runtime class records, both as containers in
 * memory and in their archive form. The tests that store compare the bytes with a stream built by
 * hand through ArchiveBytes, so a change of format shows even if storing and loading still agree
 * with each other. Loading then runs on such bytes, with a class registry where objects must be
 * created by name. The lists hold plain pointers: nodes on the stack are put into them, and loaded
 * nodes are freed by the test.
 */
#include "TestClasses.h"
#include "platform/mfc/CObList.h"
#include "platform/mfc/CStringArray.h"
#include "testkit/ArchiveBytes.h"

#include <gtest/gtest.h>

using vn::testkit::ArchiveBytes;
using vn::testkit::LoadArchive;
using vn::testkit::StoreBytes;

namespace {

// Walks from the head; GetNext returns the current entry and moves p on, to null after the last
// one. The cast is unchecked, so the list may hold nothing but TNode objects and no null entry.
std::vector<int> Values(const CObList& list)
{
    std::vector<int> out;
    for (POSITION p = list.GetHeadPosition(); p;) out.push_back(static_cast<const TNode*>(list.GetNext(p))->value);
    return out;
}

// Follows the backward links, so a list whose two directions disagree after an insertion is
// noticed.
std::vector<int> ValuesBackwards(const CObList& list)
{
    std::vector<int> out;
    for (POSITION p = list.GetTailPosition(); p;) out.push_back(static_cast<const TNode*>(list.GetPrev(p))->value);
    return out;
}

TEST(CObListTest, PositionsAddInsertFindAndRemove)
{
    TNode n1(1), n2(2), n3(3), n4(4), n5(5);
    CObList list;
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetHead(), nullptr);
    EXPECT_EQ(list.RemoveHead(), nullptr);
    const POSITION p2 = list.AddTail(&n2);
    list.AddHead(&n1);
    const POSITION p4 = list.AddTail(&n4);
    // The list is 1, 2, 4 here. Inserting on both sides of p4 gives 1 to 5, and p4 still names the
    // entry of n4.
    list.InsertBefore(p4, &n3);
    list.InsertAfter(p4, &n5);
    EXPECT_EQ(Values(list), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(ValuesBackwards(list), (std::vector<int>{5, 4, 3, 2, 1}));
    EXPECT_EQ(list.GetCount(), 5);
    EXPECT_EQ(list.GetHead(), &n1);
    EXPECT_EQ(list.GetTail(), &n5);
    EXPECT_EQ(list.Find(&n2), p2);
    // The search begins after the given position, so the entry at p2 itself is not found again.
    EXPECT_EQ(list.Find(&n2, p2), nullptr);
    EXPECT_EQ(list.FindIndex(3), p4);
    EXPECT_EQ(list.FindIndex(5), nullptr);
    EXPECT_EQ(list.FindIndex(-1), nullptr);
    EXPECT_EQ(list.GetAt(p2), &n2);

    // Removing 2, then the head 1 and the tail 5, leaves 3 and 4. The position p4 stays valid
    // through this and is used again below.
    list.RemoveAt(p2);
    list.RemoveAt(list.GetHeadPosition());
    list.RemoveAt(list.GetTailPosition());
    EXPECT_EQ(Values(list), (std::vector<int>{3, 4}));
    list.SetAt(p4, &n1);
    EXPECT_EQ(Values(list), (std::vector<int>{3, 1}));
    EXPECT_EQ(list.RemoveTail(), &n1);
    EXPECT_EQ(list.RemoveHead(), &n3);
    EXPECT_TRUE(list.IsEmpty());

    // Null positions: insertion at the ends, harmless reads.
    list.InsertBefore(nullptr, &n2);
    // On the empty list n2 goes in first, n3 is then added at the tail and n1 at the head, which
    // gives 1, 2, 3.
    list.InsertAfter(nullptr, &n3);
    list.InsertBefore(nullptr, &n1);
    EXPECT_EQ(Values(list), (std::vector<int>{1, 2, 3}));
    // GetNext advances the position it is given, so it needs a variable and cannot take a bare
    // nullptr.
    POSITION none = nullptr;
    EXPECT_EQ(list.GetNext(none), nullptr);
    EXPECT_EQ(list.GetAt(nullptr), nullptr);
    list.RemoveAt(nullptr);

    CObList other;
    // Passing a list adds its entries, not the list object itself. AddHead keeps their order too:
    // the result is 1, 2, 3, 1, 2, 3 and not 3, 2, 1 in front.
    other.AddTail(&list);
    other.AddHead(&list);
    EXPECT_EQ(Values(other), (std::vector<int>{1, 2, 3, 1, 2, 3}));
    other.RemoveAll();
    EXPECT_EQ(other.GetCount(), 0);
    EXPECT_EQ(other.GetHeadPosition(), nullptr);
}

TEST(CObListTest, SerializeIsACountThenTheObjects)
{
    TNode a(1), b(2);
    CObList list;
    list.AddTail(&a);
    list.AddTail(&b);
    list.AddTail(&a);
    // AddTail accepts an object as well as a list, so the cast picks the overload that stores a
    // null entry.
    list.AddTail(static_cast<CObject*>(nullptr));
    const auto stored = StoreBytes([&](CArchive& ar) { list.Serialize(ar); });
    ArchiveBytes expected;
    // Class and object numbers share one sequence: the class is 1, a is 2 and b is 3. The third
    // entry is therefore just a reference to 2.
    expected.Count(4).NewClass("TNode", 1).Int(1).NullObject().NullObject();
    expected.ClassRef(1).Int(2).NullObject().NullObject().ObjectRef(2).NullObject();
    EXPECT_EQ(stored, expected.bytes());

    LoadArchive load(stored, &TestRegistry());
    CObList back;
    back.Serialize(load.ar());
    ASSERT_EQ(back.GetCount(), 4);
    // Entries 0 and 2 are the same object, so only one of them gets an owner; a second one would
    // delete it twice.
    std::unique_ptr<CObject> first(back.GetAt(back.FindIndex(0)));
    std::unique_ptr<CObject> second(back.GetAt(back.FindIndex(1)));
    EXPECT_EQ(back.GetAt(back.FindIndex(2)), first.get());
    EXPECT_EQ(back.GetAt(back.FindIndex(3)), nullptr);
    EXPECT_EQ(static_cast<TNode*>(second.get())->value, 2);
}

TEST(CStringArrayTest, EditsAndBounds)
{
    CStringArray a;
    EXPECT_EQ(a.Add(u"b"), 0);
    EXPECT_EQ(a.Add(u"d"), 1);
    a.InsertAt(0, u"a");
    // Two copies of "c" go in at index 2, which gives a, b, c, c, d; removing index 2 leaves one
    // of them.
    a.InsertAt(2, u"c", 2);
    EXPECT_EQ(a.GetSize(), 5);
    EXPECT_EQ(a[2], u"c");
    a.RemoveAt(2);
    EXPECT_EQ(std::vector<CString>(a.begin(), a.end()), (std::vector<CString>{u"a", u"b", u"c", u"d"}));
    // Reads out of range give an empty string, while changes out of range throw and leave the four
    // entries alone.
    EXPECT_EQ(a.GetAt(99), u"");
    EXPECT_EQ(a.GetAt(-1), u"");
    EXPECT_THROW(a.SetAt(4, u"x"), std::out_of_range);
    EXPECT_THROW(a.RemoveAt(3, 2), std::out_of_range);
    // Growing from size 4 to hold index 6 fills 4 and 5 with empty strings.
    a.SetAtGrow(6, u"g");
    EXPECT_EQ(a.GetSize(), 7);
    EXPECT_EQ(a.GetAt(5), u"");
    EXPECT_EQ(a.GetUpperBound(), 6);
    CStringArray b;
    b.Copy(a);
    // Append returns the index of the first added entry, which is the old size.
    EXPECT_EQ(b.Append(a), 7);
    EXPECT_EQ(b.GetSize(), 14);
    // Appending an array to itself must use the size from before the call, 14, or it would chase
    // its own growing end.
    b.Append(b);
    EXPECT_EQ(b.GetSize(), 28);
    b.RemoveAll();
    EXPECT_TRUE(b.IsEmpty());
}

TEST(CStringArrayTest, SerializeRoundTripsAndReadsNarrowEntries)
{
    CStringArray a;
    a.Add(u"x\\one.vn1");
    a.Add(u"");
    const auto stored = StoreBytes([&](CArchive& ar) { a.Serialize(ar); });
    EXPECT_EQ(stored, ArchiveBytes().Count(2).Wide(u"x\\one.vn1").Wide(u"").bytes());
    LoadArchive load(ArchiveBytes().Count(2).Narrow("a.dll").Wide(u"b"));
    CStringArray back;
    // Loading replaces the contents, so "old" must be gone afterwards.
    back.Add(u"old");
    back.Serialize(load.ar());
    EXPECT_EQ(std::vector<CString>(back.begin(), back.end()), (std::vector<CString>{u"a.dll", u"b"}));
}

TEST(RuntimeClassTest, NamesSchemasBasesAndKinds)
{
    const CRuntimeClass* derived = RUNTIME_CLASS(TDerivedNode);
    EXPECT_STREQ(derived->m_lpszClassName, "TDerivedNode");
    EXPECT_EQ(derived->m_pBaseClass, RUNTIME_CLASS(TNode));
    EXPECT_TRUE(derived->IsDerivedFrom(RUNTIME_CLASS(CObject)));
    EXPECT_FALSE(RUNTIME_CLASS(TNode)->IsDerivedFrom(derived));
    EXPECT_EQ(RUNTIME_CLASS(TVersioned)->GetSchemaNumber(), 3);
    EXPECT_TRUE(RUNTIME_CLASS(TVersioned)->IsVersionable());
    EXPECT_FALSE(RUNTIME_CLASS(TNode)->IsVersionable());
    EXPECT_FALSE(RUNTIME_CLASS(CObject)->IsSerializable());
    std::unique_ptr<CObject> made(derived->CreateObject());
    ASSERT_NE(made, nullptr);
    // An object made through the record must report that same record, because storing and kind
    // checks start from it.
    EXPECT_EQ(made->GetRuntimeClass(), derived);
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(TNode)));
    EXPECT_FALSE(made->IsKindOf(RUNTIME_CLASS(TOther)));
    EXPECT_EQ(RUNTIME_CLASS(TAbstractish)->CreateObject(), nullptr);
}

TEST(RuntimeClassTest, RegistryRefusesASecondClassUnderATakenName)
{
    CClassRegistry registry;
    EXPECT_TRUE(registry.Register(RUNTIME_CLASS(TNode)));
    EXPECT_TRUE(registry.Register(RUNTIME_CLASS(TNode)));
    // Same name but another record. Registering TNode twice is accepted because it is the
    // identical record, so it is the address that decides and not the name.
    static constexpr CRuntimeClass impostor = {"TNode", 1, 1, nullptr, &CObject::classCObject};
    EXPECT_FALSE(registry.Register(&impostor));
    EXPECT_EQ(registry.Find("TNode"), RUNTIME_CLASS(TNode));
    EXPECT_EQ(registry.Find("TOther"), nullptr);
    registry.Unregister(&impostor);  // not the registered record: no effect
    EXPECT_EQ(registry.Count(), 1u);
    registry.Unregister(RUNTIME_CLASS(TNode));
    EXPECT_EQ(registry.Find("TNode"), nullptr);
}

}  // namespace
