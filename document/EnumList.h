#pragma once
// Enumeration lists: the text that gives the choices of an enumerated pin or
// parameter. Two forms:
//  - range form: starts with exactly "range", then two decimal integers
//    divided by "," ("range 0,12"); without a comma high = low. Entries are
//    low ... high; each text is the number.
//  - list form: items divided by ","; an item is a name, or a name, "=" and
//    a value ("On=1,Off=0"). An "=" at the item's first character does not
//    count; an "=" without digits after it gives no value. An item without a
//    value takes the previous value + 1 (the first: 0). Names are trimmed.
//    Two commas in a row give an empty name; a comma at the very end gives
//    no further entry.
// Numbers are read as 32-bit longs (clamped). Any thread, no shared state.

#include <cstdint>
#include <string>

#include "document/Iterator.h"
#include "platform/text/CString.h"

struct enum_entry {
    int index = -1;  // position from 0; -1 when the walk has ended
    int value = 0;
    CString text;
};

class it_enum_list : public GenericIterator<enum_entry> {
public:
    explicit it_enum_list(const CString& list);
    explicit it_enum_list(const std::u16string& list);
    explicit it_enum_list(const char16_t* list) : it_enum_list(CString(list)) {}

    void First() override;
    void Next() override;
    bool IsDone() override { return m_entry.index == -1; }
    enum_entry* Current() override { return &m_entry; }

    // Range form: |high - low| + 1. List form: 0 for an empty text, else
    // 1 + the commas after the first character (so ",a" counts 1 and "a,b,"
    // counts 3, while the walks give 2 entries each).
    int Count() const;
    // Walk to the first entry with that value / at that position; false (and
    // the walk ended) when there is none.
    bool FindValue(int value);
    bool FindIndex(int index);

    bool IsRange() const { return m_isRange; }
    int RangeLow() const { return m_low; }
    int RangeHigh() const { return m_high; }

private:
    void Parse();
    void EndWalk() { m_entry.index = -1; }

    CString m_list;
    enum_entry m_entry;
    bool m_isRange = false;
    int m_low = 0;
    int m_high = 0;
    int m_position = 0;  // list form: parse position in the text
};

// Value of the first entry; 0 when there is none.
int EnumListFirstValue(const CString& list);
// Range form: high; list form: value of the last entry, 0 when there is none.
int EnumListLastValue(const CString& list);
// Position of the first entry with that value / (Count() - 1); 0 when the
// value is absent or the list counts fewer than 2 entries.
float EnumValueToNormalized(const CString& list, int value);
// Value of the entry at min(trunc(Count() x x), Count() - 1); 0 when there
// is no such entry.
int NormalizedToEnumValue(const CString& list, float normalized);
// Range form: the number itself (inside the range or not); list form: the
// name of the first entry with that value, or an empty text.
CString EnumValueToText(const CString& list, int value);
