/*
 * Keeps object pointers in a chain of heap nodes and hands out node addresses as opaque positions.
 * Insertions all end in InsertBefore or InsertAfter and single removals in RemoveAt, so these
 * three keep head_, tail_ and count_ in step with the links, while RemoveAll resets them at once.
 * Only nodes are freed here, not the objects they point to.
 */
#include "platform/mfc/CObList.h"

#include "platform/mfc/CArchive.h"

struct CObList::Node {
    Node* next = nullptr;
    Node* prev = nullptr;
    CObject* data = nullptr;
};

IMPLEMENT_SERIAL(CObList, CObject, 0)

namespace {
// What a null position's reference accessors answer; reset before each use.
thread_local CObject* tNullSlot = nullptr;

// Assigning through the returned reference changes no list, and the value is lost at the next call
// on this thread.
CObject*& NullSlot()
{
    tNullSlot = nullptr;
    return tNullSlot;
}
}  // namespace

CObList::Node* CObList::NodeOf(POSITION position)
{
    // A position is the node's own address, so it survives insertions and the removal of other
    // elements, and null maps to null.
    return reinterpret_cast<Node*>(position);
}
POSITION CObList::PositionOf(Node* node)
{
    return reinterpret_cast<POSITION>(node);
}

// The block size has no effect, as each node is allocated on its own.
CObList::CObList(int) {}

CObList::~CObList()
{
    RemoveAll();
}

CObject* CObList::GetHead() const
{
    return head_ ? head_->data : nullptr;
}
CObject* CObList::GetTail() const
{
    return tail_ ? tail_->data : nullptr;
}

CObject* CObList::RemoveHead()
{
    if (!head_) return nullptr;
    // Read out first, because RemoveAt deletes the node that holds it.
    CObject* data = head_->data;
    RemoveAt(PositionOf(head_));
    return data;
}

CObject* CObList::RemoveTail()
{
    if (!tail_) return nullptr;
    CObject* data = tail_->data;
    RemoveAt(PositionOf(tail_));
    return data;
}

POSITION CObList::AddHead(CObject* object)
{
    return InsertBefore(PositionOf(head_), object);
}
POSITION CObList::AddTail(CObject* object)
{
    return InsertAfter(PositionOf(tail_), object);
}

void CObList::AddHead(const CObList* list)
{
    if (!list || list == this) return;
    // Walks the source backwards because each insertion goes in front: adding A, B to a list
    // holding X inserts B, then A, and gives A, B, X.
    for (Node* n = list->tail_; n; n = n->prev) AddHead(n->data);
}

void CObList::AddTail(const CObList* list)
{
    // A list added to itself is left alone, since the loop would keep meeting the nodes it appends
    // and not end.
    if (!list || list == this) return;
    for (Node* n = list->head_; n; n = n->next) AddTail(n->data);
}

void CObList::RemoveAll()
{
    Node* n = head_;
    while (n) {
        Node* next = n->next;
        delete n;
        n = next;
    }
    head_ = tail_ = nullptr;
    count_ = 0;
}

POSITION CObList::GetHeadPosition() const
{
    return PositionOf(head_);
}
POSITION CObList::GetTailPosition() const
{
    return PositionOf(tail_);
}

CObject*& CObList::GetNext(POSITION& position)
{
    Node* n = NodeOf(position);
    if (!n) return NullSlot();
    // Moves on before returning, so a caller that kept the earlier position may remove that
    // element and still continue the walk.
    position = PositionOf(n->next);
    return n->data;
}

CObject* CObList::GetNext(POSITION& position) const
{
    return const_cast<CObList*>(this)->GetNext(position);
}

CObject*& CObList::GetPrev(POSITION& position)
{
    Node* n = NodeOf(position);
    if (!n) return NullSlot();
    position = PositionOf(n->prev);
    return n->data;
}

CObject* CObList::GetPrev(POSITION& position) const
{
    return const_cast<CObList*>(this)->GetPrev(position);
}

CObject*& CObList::GetAt(POSITION position)
{
    Node* n = NodeOf(position);
    return n ? n->data : NullSlot();
}

CObject* CObList::GetAt(POSITION position) const
{
    Node* n = NodeOf(position);
    return n ? n->data : nullptr;
}

void CObList::SetAt(POSITION position, CObject* object)
{
    if (Node* n = NodeOf(position)) n->data = object;
}

// Points each neighbour past the node, or head_ or tail_ where there is no neighbour, before
// freeing it. Removing the sole element leaves both ends null.
void CObList::RemoveAt(POSITION position)
{
    Node* n = NodeOf(position);
    if (!n) return;
    (n->prev ? n->prev->next : head_) = n->next;
    (n->next ? n->next->prev : tail_) = n->prev;
    delete n;
    --count_;
}

POSITION CObList::InsertBefore(POSITION position, CObject* object)
{
    Node* at = NodeOf(position);
    if (!at) at = head_;
    Node* n = new Node;
    n->data = object;
    n->next = at;
    n->prev = at ? at->prev : nullptr;
    if (at) {
        (at->prev ? at->prev->next : head_) = n;
        // Must follow the relinking above, which still reaches the old predecessor through
        // at->prev. Inserting N before B in A, B sets A's next to N, then B's prev to N.
        at->prev = n;
    } else {
        head_ = tail_ = n;
    }
    ++count_;
    return PositionOf(n);
}

POSITION CObList::InsertAfter(POSITION position, CObject* object)
{
    Node* at = NodeOf(position);
    // On an empty list this is still null, and the new node becomes both head and tail.
    if (!at) at = tail_;
    Node* n = new Node;
    n->data = object;
    n->prev = at;
    n->next = at ? at->next : nullptr;
    if (at) {
        (at->next ? at->next->prev : tail_) = n;
        at->next = n;
    } else {
        head_ = tail_ = n;
    }
    ++count_;
    return PositionOf(n);
}

POSITION CObList::Find(const CObject* object, POSITION startAfter) const
{
    // Starting behind startAfter lets a caller pass in the last result to find the next duplicate.
    Node* n = startAfter ? NodeOf(startAfter)->next : head_;
    for (; n; n = n->next)
        if (n->data == object) return PositionOf(n);
    return nullptr;
}

POSITION CObList::FindIndex(int index) const
{
    // With the range checked, the walk cannot run off the end: index 2 of 3 elements takes two
    // steps and stops at the tail.
    if (index < 0 || index >= count_) return nullptr;
    Node* n = head_;
    while (index-- > 0) n = n->next;
    return PositionOf(n);
}

void CObList::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<std::uint64_t>(count_));
        for (Node* n = head_; n; n = n->next) ar.WriteObject(n->data);
        return;
    }
    // Elements go straight into this list, so an exception during loading leaves those already
    // added in place.
    std::uint64_t count = ar.ReadCount();
    ar.EnsureAvailable(count, 2);  // each object takes at least its tag
    while (count-- > 0) AddTail(ar.ReadObject(nullptr));
}
