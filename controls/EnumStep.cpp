/*
 * Finds the neighbour of a value by collecting the list's values in list order and moving one
 * place, with wrap-around.
 */
#include "controls/EnumStep.h"

#include <algorithm>
#include <vector>

#include "document/EnumList.h"

int StepEnumValue(const CString& list, int value, int mode)
{
    if (mode != kStepNext && mode != kStepPrevious) return value;
    std::vector<int> values;
    it_enum_list it(list);
    for (it.First(); !it.IsDone(); it.Next()) values.push_back(it.Current()->value);
    if (values.empty()) return value;
    const auto found = std::find(values.begin(), values.end(), value);
    if (found == values.end()) return mode == kStepNext ? values.front() : values.back();
    const auto index = found - values.begin();
    const auto count = static_cast<std::ptrdiff_t>(values.size());
    // Adding count keeps the sum from going negative: with 3 entries, index 0 and mode -1 give 2 %
    // 3, the last entry.
    return values[static_cast<size_t>((index + mode + count) % count)];
}
