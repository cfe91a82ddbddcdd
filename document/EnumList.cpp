/*
 * Reads the choice text of an enumerated pin and walks, counts and searches its entries. The
 * constructors run Parse(), which settles whether the text is a range or a list; First(), Next()
 * and the Find methods then keep the current entry in m_entry, where an index of -1 means there is
 * none. A list is parsed item by item from m_position, because an item without a value depends on
 * the one before it, while a range is computed directly. The free functions at the end build a
 * temporary iterator to map between values, positions, normalized floats and names.
 */
#include "document/EnumList.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "document/NumberConversion.h"
#include "platform/text/NumberText.h"

namespace {

// wcstol with the 32-bit long range; `parsed` tells whether digits were read.
int ReadLong32(std::u16string_view text, bool* parsed = nullptr)
{
    const vn::text::ParsedInteger r = vn::text::ParseIntegerPrefix(text, 10, INT32_MIN, INT32_MAX);
    if (parsed) *parsed = r.length > 0;
    return static_cast<int>(r.value);
}

// Converts a position product to an int without overflow (NaN -> -1, which
// names no entry).
int TruncateToIndex(double x)
{
    // Casting an out-of-range double to int is undefined, so NaN and both ends are dealt with
    // before the cast, which drops the fraction: 1.5 gives 1 and -0.3 gives 0.
    if (std::isnan(x)) return -1;
    if (x >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (x <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(x);
}

}  // namespace

it_enum_list::it_enum_list(const CString& list) : m_list(list)
{
    Parse();
}

it_enum_list::it_enum_list(const std::u16string& list) : m_list(list)
{
    Parse();
}

void it_enum_list::Parse()
{
    const std::u16string_view text = m_list.view();
    m_isRange = text.substr(0, 5) == u"range";
    if (!m_isRange) return;
    const std::u16string_view rest = text.substr(5);
    m_low = ReadLong32(rest);
    // The low number ends at the comma, so "range 3,8" gives 3 and 8, and "range 3" gives 3 for
    // both.
    const std::size_t comma = rest.find(u',');
    m_high = comma == std::u16string_view::npos ? m_low : ReadLong32(rest.substr(comma + 1));
}

void it_enum_list::First()
{
    m_entry.index = -1;
    m_entry.text.Empty();
    if (m_isRange) {
        // low - 1 may not exist as an int; Next steps from it in 64 bits.
        m_entry.value = m_low;
        m_entry.index = -1;
        if (m_low > m_high) {
            EndWalk();
            return;
        }
        m_entry.index = 0;
        m_entry.text = IntToString(m_entry.value);
        return;
    }
    m_position = 0;
    // Next() adds 1 to this, so a first item without a value gets 0.
    m_entry.value = -1;
    Next();
}

void it_enum_list::Next()
{
    if (m_isRange) {
        if (m_entry.index < 0) return;
        // Tested before the increments, so a range that ends at the largest int stops here instead
        // of overflowing.
        if (m_entry.value >= m_high || m_entry.index == std::numeric_limits<int>::max()) {
            EndWalk();
            return;
        }
        ++m_entry.index;
        ++m_entry.value;
        m_entry.text = IntToString(m_entry.value);
        return;
    }
    const std::u16string_view text = m_list.view();
    if (m_position < 0 || static_cast<std::size_t>(m_position) >= text.size()) {
        EndWalk();
        return;
    }
    const std::size_t start = static_cast<std::size_t>(m_position);
    std::size_t end = text.find(u',', start);
    if (end == std::u16string_view::npos) end = text.size();
    const std::u16string_view item = text.substr(start, end - start);
    // One past the comma. In "a,b," the position after b is 4, the text's length, so the next call
    // ends the walk.
    m_position = static_cast<int>(std::min<std::size_t>(end + 1, std::numeric_limits<int>::max()));

    // The next value: previous + 1 (wrapping as a 32-bit int would), unless
    // the item gives one.
    int value = static_cast<int>(static_cast<std::uint32_t>(m_entry.value) + 1u);
    std::u16string_view name = item;
    // Searching from the second character keeps "=5" whole as a name. In "a=5,b" the entry a gets
    // 5 and b gets 6.
    const std::size_t equals = item.size() > 1 ? item.find(u'=', 1) : std::u16string_view::npos;
    if (equals != std::u16string_view::npos) {
        name = item.substr(0, equals);
        bool parsed = false;
        const int given = ReadLong32(item.substr(equals + 1), &parsed);
        if (parsed) value = given;
    }
    m_entry.index = m_entry.index < 0 ? 0 : m_entry.index + 1;
    m_entry.value = value;
    m_entry.text = CString(name);
    m_entry.text.Trim();
}

int it_enum_list::Count() const
{
    if (m_isRange) {
        // The widest range does not fit in 32 bits. "range 5,1" counts 5 here, although a walk
        // over it has no entries.
        const std::int64_t span = std::abs(static_cast<std::int64_t>(m_high) - m_low) + 1;
        return static_cast<int>(std::min<std::int64_t>(span, std::numeric_limits<int>::max()));
    }
    const std::u16string_view text = m_list.view();
    if (text.empty()) return 0;
    const auto commas = std::count(text.begin() + 1, text.end(), u',');
    return static_cast<int>(std::min<std::int64_t>(1 + commas, std::numeric_limits<int>::max()));
}

bool it_enum_list::FindValue(int value)
{
    if (m_isRange) {
        // Direct: a range walk could take billions of steps.
        if (m_low > m_high || value < m_low || value > m_high) {
            // Only the index marks the miss; value and text keep what First() put there.
            First();
            EndWalk();
            return false;
        }
        m_entry.value = value;
        // In "range 3,8" the value 5 has index 2.
        m_entry.index = static_cast<int>(
            std::min<std::int64_t>(static_cast<std::int64_t>(value) - m_low, std::numeric_limits<int>::max()));
        m_entry.text = IntToString(value);
        return true;
    }
    // Stops on the first match, so the earlier of two entries with equal values wins. After a miss
    // the loop itself has ended the walk.
    for (First(); !IsDone(); Next()) {
        if (m_entry.value == value) return true;
    }
    return false;
}

bool it_enum_list::FindIndex(int index)
{
    if (m_isRange) {
        const std::int64_t value = static_cast<std::int64_t>(m_low) + index;
        if (index < 0 || m_low > m_high || value > m_high) {
            First();
            EndWalk();
            return false;
        }
        m_entry.index = index;
        m_entry.value = static_cast<int>(value);
        m_entry.text = IntToString(m_entry.value);
        return true;
    }
    if (index < 0) {
        EndWalk();
        return false;
    }
    for (First(); !IsDone(); Next()) {
        if (m_entry.index == index) return true;
    }
    return false;
}

int EnumListFirstValue(const CString& list)
{
    it_enum_list it(list);
    it.First();
    return it.IsDone() ? 0 : it.Current()->value;
}

int EnumListLastValue(const CString& list)
{
    it_enum_list it(list);
    // Answers without a walk, so "range 5,1" gives 1 here while EnumListFirstValue() gives 0.
    if (it.IsRange()) return it.RangeHigh();
    int last = 0;
    for (it.First(); !it.IsDone(); it.Next()) last = it.Current()->value;
    return last;
}

float EnumValueToNormalized(const CString& list, int value)
{
    it_enum_list it(list);
    const int count = it.Count();
    // A single entry would make the divisor below zero. In "a,b,c" the value 1 has index 1 of 2
    // and gives 0.5.
    if (count < 2 || !it.FindValue(value)) return 0.0f;
    return static_cast<float>(it.Current()->index) / static_cast<float>(count - 1);
}

int NormalizedToEnumValue(const CString& list, float normalized)
{
    it_enum_list it(list);
    const int count = it.Count();
    if (count == 0) return 0;
    // With three entries 0.5 becomes 1.5 and picks index 1; 1.0 becomes 3 and is held to index 2.
    const int index = std::min(TruncateToIndex(static_cast<double>(count) * normalized), count - 1);
    return it.FindIndex(index) ? it.Current()->value : 0;
}

CString EnumValueToText(const CString& list, int value)
{
    it_enum_list it(list);
    if (it.IsRange()) return IntToString(value);
    return it.FindValue(value) ? it.Current()->text : CString();
}
