/*
 * Splits a metadata text into items and takes them as a range only when there are exactly four.
 */
#include "registry/ValueRange.h"

#include <vector>

#include "platform/text/NumberText.h"

ValueRange ParseValueRange(const CString& text)
{
    std::vector<std::u16string_view> items;
    std::u16string_view rest = text.view();
    while (!rest.empty()) {
        // Spaces after a separator are dropped, so "100, 0, 10, 0" has four items; a second comma
        // is not, so "1,,2" has three, the middle one empty.
        const size_t cut = rest.find_first_of(u" ,");
        if (cut == std::u16string_view::npos) {
            items.push_back(rest);
            break;
        }
        items.push_back(rest.substr(0, cut));
        rest.remove_prefix(cut + 1);
        while (!rest.empty() && vn::text::IsSpace(rest.front())) rest.remove_prefix(1);
    }
    ValueRange range;
    if (items.size() != 4) return range;
    range.a = vn::text::ParseDouble(items[0]);
    range.b = vn::text::ParseDouble(items[1]);
    range.maximum = vn::text::ParseDouble(items[2]);
    range.minimum = vn::text::ParseDouble(items[3]);
    return range;
}
