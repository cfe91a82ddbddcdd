#pragma once
// CObList: a doubly linked list of CObject pointers with positions, as the
// archive's list form uses. The list does not own the objects. A position
// stays valid until its element is removed. Null positions are answered
// safely (null object, no change). One thread per list.

#include "platform/mfc/CObject.h"

#include <cstddef>

struct PositionTag;
using POSITION = PositionTag*;

class CObList : public CObject {
    DECLARE_SERIAL(CObList)
public:
    explicit CObList(int blockSize = 10);
    ~CObList() override;

    int GetCount() const { return count_; }
    int GetSize() const { return count_; }
    bool IsEmpty() const { return count_ == 0; }

    // Head and tail; null when the list is empty.
    CObject* GetHead() const;
    CObject* GetTail() const;
    CObject* RemoveHead();  // null when empty
    CObject* RemoveTail();  // null when empty
    POSITION AddHead(CObject* object);
    POSITION AddTail(CObject* object);
    void AddHead(const CObList* list);
    void AddTail(const CObList* list);
    void RemoveAll();

    POSITION GetHeadPosition() const;
    POSITION GetTailPosition() const;
    // The element at position, which then moves on (null after the end).
    CObject*& GetNext(POSITION& position);
    CObject* GetNext(POSITION& position) const;
    CObject*& GetPrev(POSITION& position);
    CObject* GetPrev(POSITION& position) const;
    CObject*& GetAt(POSITION position);
    CObject* GetAt(POSITION position) const;
    void SetAt(POSITION position, CObject* object);
    void RemoveAt(POSITION position);
    // A null position inserts at the head (before) or tail (after).
    POSITION InsertBefore(POSITION position, CObject* object);
    POSITION InsertAfter(POSITION position, CObject* object);
    // First position holding object after startAfter (or from the head).
    POSITION Find(const CObject* object, POSITION startAfter = nullptr) const;
    // Position of the index-th element from 0, or null.
    POSITION FindIndex(int index) const;

    // Storing: a count, then each object; loading appends the objects read.
    void Serialize(CArchive& ar) override;

private:
    struct Node;
    static Node* NodeOf(POSITION position);
    static POSITION PositionOf(Node* node);
    Node* head_ = nullptr;
    Node* tail_ = nullptr;
    int count_ = 0;
};
