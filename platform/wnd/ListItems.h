#pragma once
// Inside the window layer: the items of list boxes and combo boxes and how
// both draw a row. Not for use outside platform/wnd.

#include <string>
#include <vector>

#include "platform/wnd/ControlCommon.h"

namespace vn::wnd::detail {

struct ListItem {
    std::u16string text;
    LPARAM data = 0;
};

class ListItems {
public:
    int Count() const { return static_cast<int>(items_.size()); }
    bool Valid(int i) const { return i >= 0 && i < Count(); }
    const ListItem& At(int i) const { return items_[static_cast<std::size_t>(i)]; }
    ListItem& At(int i) { return items_[static_cast<std::size_t>(i)]; }
    // Answers the index, or -1 when the index is past the end.
    int Insert(int at, std::u16string text, bool sorted);
    bool Erase(int at);
    void Clear() { items_.clear(); }
    // First item from `after + 1` (wrapping) whose text equals `text`
    // ignoring case; -1 when none.
    int FindExact(int after, std::u16string_view text) const;

private:
    std::vector<ListItem> items_;
};

// Answers a list message common to both controls (the ..._ADDSTRING family
// given as plain operations); the text of message parameters is a
// zero-terminated UTF-16 pointer.
std::u16string_view ParamText(LPARAM l);

// Draws one row: highlighted when selected.
void DrawListRow(HDC dc, RECT row, const std::u16string& text, bool selected, bool focusMark, bool enabled);

}  // namespace vn::wnd::detail
