/*
 * Walks the list once, keeping the first and last values and the neighbours of the current one,
 * then picks by direction. For 1, 5, 9 and current 5 that gives 1 down and 9 up; up from 9 with
 * wrap gives 1.
 */
#include "controls/ListStepper.h"

#include "document/EnumList.h"

std::optional<int> StepListValue(const CString& list, int current, StepDirection direction, bool wrap)
{
    it_enum_list entries(list);
    entries.First();
    if (entries.IsDone()) return std::nullopt;
    const int first = entries.Current()->value;
    int last = first;
    int next = first;
    int prev = first;
    bool found = false;
    bool after_current = false;
    for (; !entries.IsDone(); entries.Next()) {
        const int value = entries.Current()->value;
        last = value;
        if (after_current) {
            next = value;
            after_current = false;
        }
        // A second entry equal to the value starts the search for its
        // successor again.
        if (value == current) {
            // Until another entry follows, the successor is the value itself, so a step up from
            // the last entry without wrap stays there.
            next = current;
            after_current = true;
        }
        if (!found) {
            if (value == current)
                found = true;
            else
                prev = value;
        }
    }
    if (direction == StepDirection::kUp) return current == last && wrap ? first : next;
    return current == first && wrap ? last : prev;
}
