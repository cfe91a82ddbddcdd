#pragma once
// CStringArray: a growable array of CString with the class library's
// interface. Reading outside the array answers an empty text; writing
// outside it (other than SetAtGrow) raises std::out_of_range. One thread per
// array.

#include "platform/mfc/CObject.h"
#include "platform/text/CString.h"

#include <vector>

class CStringArray : public CObject {
    DECLARE_SERIAL(CStringArray)
public:
    CStringArray() = default;

    int GetSize() const { return static_cast<int>(items_.size()); }
    int GetCount() const { return GetSize(); }
    int GetUpperBound() const { return GetSize() - 1; }
    bool IsEmpty() const { return items_.empty(); }
    void SetSize(int size, int growBy = -1);

    const CString& GetAt(int index) const;
    void SetAt(int index, const CString& text);
    CString& ElementAt(int index);
    void SetAtGrow(int index, const CString& text);
    const CString& operator[](int index) const { return GetAt(index); }
    CString& operator[](int index) { return ElementAt(index); }
    const CString* GetData() const { return items_.data(); }

    int Add(const CString& text);           // the new element's index
    int Append(const CStringArray& other);  // index of the first appended element
    void Copy(const CStringArray& other);
    void InsertAt(int index, const CString& text, int count = 1);
    void RemoveAt(int index, int count = 1);
    void RemoveAll() { items_.clear(); }
    void FreeExtra() { items_.shrink_to_fit(); }

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

    // A count, then each string.
    void Serialize(CArchive& ar) override;

private:
    std::vector<CString> items_;
};
