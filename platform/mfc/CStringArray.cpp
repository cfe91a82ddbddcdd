/*
 * Keeps strings in a vector behind int indexes, which are checked before they are converted to the
 * vector's unsigned type. SetAtGrow and InsertAt fill any gap with empty strings, and loading
 * replaces the contents only once all strings are read.
 */
#include "platform/mfc/CStringArray.h"

#include "platform/mfc/CArchive.h"

#include <stdexcept>

IMPLEMENT_SERIAL(CStringArray, CObject, 0)

namespace {
// GetAt returns a reference, so its empty answer needs an object that outlives the call.
const CString kEmpty;
}

void CStringArray::SetSize(int size, int)
{
    // A negative size empties the array, and the growth argument is ignored.
    items_.resize(static_cast<std::size_t>(std::max(size, 0)));
}

const CString& CStringArray::GetAt(int index) const
{
    if (index < 0 || index >= GetSize()) return kEmpty;
    return items_[static_cast<std::size_t>(index)];
}

void CStringArray::SetAt(int index, const CString& text)
{
    ElementAt(index) = text;
}

CString& CStringArray::ElementAt(int index)
{
    if (index < 0 || index >= GetSize()) throw std::out_of_range("CStringArray index");
    return items_[static_cast<std::size_t>(index)];
}

void CStringArray::SetAtGrow(int index, const CString& text)
{
    if (index < 0) throw std::out_of_range("CStringArray index");
    // Setting index 5 of a 3-element array gives size 6, with 3 and 4 empty.
    if (index >= GetSize()) items_.resize(static_cast<std::size_t>(index) + 1);
    items_[static_cast<std::size_t>(index)] = text;
}

int CStringArray::Add(const CString& text)
{
    items_.push_back(text);
    return GetUpperBound();
}

int CStringArray::Append(const CStringArray& other)
{
    const int first = GetSize();
    if (&other == this) {
        // A vector cannot insert a range of its own elements, since growing invalidates the
        // iterators.
        const std::vector<CString> copy = other.items_;
        items_.insert(items_.end(), copy.begin(), copy.end());
    } else {
        items_.insert(items_.end(), other.items_.begin(), other.items_.end());
    }
    return first;
}

void CStringArray::Copy(const CStringArray& other)
{
    if (&other != this) items_ = other.items_;
}

void CStringArray::InsertAt(int index, const CString& text, int count)
{
    if (count <= 0) return;
    if (index < 0) throw std::out_of_range("CStringArray index");
    // With size 2, index 4 and count 2, this pads to 4 and the insertion ends at 6.
    if (index > GetSize()) items_.resize(static_cast<std::size_t>(index));
    items_.insert(items_.begin() + index, static_cast<std::size_t>(count), text);
}

void CStringArray::RemoveAt(int index, int count)
{
    if (count <= 0) return;
    // Added as long long, so that a large count cannot overflow int and pass the check.
    if (index < 0 || index + static_cast<long long>(count) > GetSize()) throw std::out_of_range("CStringArray index");
    items_.erase(items_.begin() + index, items_.begin() + index + count);
}

void CStringArray::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(items_.size());
        for (const CString& s : items_) ar << s;
        return;
    }
    std::uint64_t count = ar.ReadCount();
    ar.EnsureAvailable(count);  // each string takes at least its length byte
    // Filled separately, so an exception during reading leaves the old elements intact.
    std::vector<CString> items;
    while (count-- > 0) items.push_back(ar.ReadCString());
    items_ = std::move(items);
}
