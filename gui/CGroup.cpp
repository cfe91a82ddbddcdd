/*
 * Lays children out in a grid in two passes. Measuring asks the children for their sizes and
 * builds the row heights and column widths; setting the rectangle rebuilds these from the stored
 * sizes, gives the spare room to the fill row and column, and places each child. Measuring
 * therefore has to come first. A child that changes size by itself starts both passes again,
 * except while the group is placing its children.
 */
#include "gui/CGroup.h"

#include <algorithm>
#include <numeric>

#include "platform/gdi/CDC.h"

namespace {

// Grows the list with zeros up to the index, so a row or column without children has size 0. A
// negative index means slot 0. The reference is good only until the next growth of the same list.
int& Slot(std::vector<int>& v, int index)
{
    const auto i = static_cast<std::size_t>(std::max(0, index));
    if (v.size() <= i) v.resize(i + 1, 0);
    return v[i];
}

// The gap follows each line, the last one too: heights 10 and 20 with gap 4 give 38. With count 1
// the sum is 14, which is where the second row starts.
int Sum(const std::vector<int>& v, std::size_t count, int gap)
{
    int total = 0;
    for (std::size_t i = 0; i < count && i < v.size(); ++i) total += v[i] + gap;
    return total;
}

}  // namespace

CGroup::CGroup()
{
    SetFlag(VOF_MENU_TO_PARENT | VOF_FIT_CHILD, true);
}

CGroup::~CGroup()
{
    // Owned children die with it even when it is deleted directly.
    DeleteOwnedChildren();
    // Done here because children_ is a member of this class and no longer exists when the base
    // destructor runs.
    OrphanChildren();
}

void CGroup::AddItem(CVisualOb* child, int row, int column)
{
    if (!child) return;
    CVisualOb::AddChild(child);
    row = std::max(0, row);
    column = std::max(0, column);
    cells_.push_back(group_item{child, row, column});
    largest_row_ = std::max(largest_row_, row);
}

CVisualOb* CGroup::GetCell(int row, int column) const
{
    for (const group_item& cell : cells_)
        if (cell.row == row && cell.column == column) return cell.child;
    return nullptr;
}

void CGroup::RemoveItem(CVisualOb* child)
{
    // largest_row_ is not lowered, so RowCount still counts a row emptied here and a stack adds
    // its next child below it.
    std::erase_if(cells_, [child](const group_item& cell) { return cell.child == child; });
}

void CGroup::SetSpacing(int column_gap, int row_gap)
{
    column_gap_ = column_gap;
    row_gap_ = row_gap;
}

std::unique_ptr<VisualIterator> CGroup::NewChildIterator()
{
    return std::make_unique<it_visual_ob_list>(children_);
}

void CGroup::RemoveChild(CVisualOb* child)
{
    CVisualOb::RemoveChild(child);
    RemoveItem(child);
}

CGroup::Lines CGroup::Rebuild(bool measure, int available_width, int available_height)
{
    Lines lines;
    row_heights_.clear();
    // Fixed widths are settings and cannot be rebuilt from the children, so they survive; the fill
    // column is not looked for either.
    if (!fixed_columns_) column_widths_.clear();
    for (const group_item& cell : cells_) {
        const CSize size =
            measure ? cell.child->Measure(available_width, available_height) : cell.child->GetMeasuredSize();
        int& height = Slot(row_heights_, cell.row);
        height = std::max(height, size.cy);
        int& width = Slot(column_widths_, cell.column);
        if (!fixed_columns_) width = std::max(width, size.cx);
        if (cell.child->TestFlag(VOF_FILL_Y)) lines.fill_row = cell.row;
        if (!fixed_columns_ && cell.child->TestFlag(VOF_FILL_X)) lines.fill_column = cell.column;
    }
    lines.height = Sum(row_heights_, row_heights_.size(), row_gap_);
    lines.width = Sum(column_widths_, column_widths_.size(), column_gap_);
    return lines;
}

CSize CGroup::Measure(int available_width, int available_height)
{
    Lines lines = Rebuild(true, available_width, available_height);
    // Too tall: the fill row gives way. With 100 available, rows of 30 and 90 (fill) and gap 4,
    // the total is 128 and the room is 100 + 90 - 128 = 62. The row's children are measured again
    // at that height; one that needs more keeps the row taller, and the group then exceeds the
    // available height.
    if (available_height - lines.height < 0 && lines.fill_row >= 0) {
        int& row = row_heights_[static_cast<std::size_t>(lines.fill_row)];
        const int room = available_height + row - lines.height;
        int height = room;
        for (const group_item& cell : cells_)
            if (cell.row == lines.fill_row)
                height = std::max(height, cell.child->Measure(Slot(column_widths_, cell.column), room).cy);
        lines.height += height - row;
        row = height;
    }
    if (available_width - lines.width < 0 && lines.fill_column >= 0) {
        int& column = column_widths_[static_cast<std::size_t>(lines.fill_column)];
        const int room = available_width + column - lines.width;
        int width = room;
        for (const group_item& cell : cells_)
            if (cell.column == lines.fill_column)
                width = std::max(width, cell.child->Measure(room, Slot(row_heights_, cell.row)).cx);
        lines.width += width - column;
        column = width;
    }
    const CSize size(lines.width, lines.height);
    StoreMeasuredSize(size);
    return size;
}

int CGroup::ColumnStart(int column) const
{
    return Sum(column_widths_, static_cast<std::size_t>(column), column_gap_);
}

int CGroup::RowStart(int row) const
{
    return Sum(row_heights_, static_cast<std::size_t>(row), row_gap_);
}

void CGroup::SetRect(const CRect& rect)
{
    const CRect current = GetRect();
    // Children are placed relative to the group's own corner, so a mere move leaves their
    // rectangles as they are.
    if (rect.Width() == current.Width() && rect.Height() == current.Height()) {
        CPaintObject::SetRect(rect);
        return;
    }
    const Lines lines = Rebuild(false, 0, 0);
    const int spare_width = rect.Width() - lines.width;
    const int spare_height = rect.Height() - lines.height;
    // The spare room may be negative, and the fill column then shrinks. Without a fill column the
    // difference stays unused at the right edge.
    if (spare_width != 0 && lines.fill_column >= 0) Slot(column_widths_, lines.fill_column) += spare_width;
    if (spare_height != 0 && lines.fill_row >= 0) Slot(row_heights_, lines.fill_row) += spare_height;
    // Placing a child can report a changed rectangle back to this group; the flag keeps
    // OnChildRectChanged from starting another layout inside this loop.
    in_layout_ = true;
    for (const group_item& cell : cells_) {
        const CSize measured = cell.child->GetMeasuredSize();
        const int column_width = Slot(column_widths_, cell.column);
        const int row_height = Slot(row_heights_, cell.row);
        int x = ColumnStart(cell.column);
        int y = RowStart(cell.row);
        int width = column_width;
        int height = row_height;
        if (!cell.child->TestFlag(VOF_FILL_X)) {
            width = measured.cx;
            if (cell.child->TestFlag(VOF_CENTER_X)) x += (column_width - measured.cx) / 2;
        }
        if (!cell.child->TestFlag(VOF_FILL_Y)) {
            height = measured.cy;
            y += (row_height - measured.cy) / 2;
        }
        cell.child->SetRect(CRect(x, y, x + width, y + height));
    }
    in_layout_ = false;
    CPaintObject::SetRect(rect);
}

void CGroup::OnChildRectChanged(CVisualOb*)
{
    if (!TestFlag(VOF_FIT_CHILD) || in_layout_) return;
    // The large room keeps the fill row and column from being squeezed, so the group takes its
    // natural size and keeps its top left corner.
    const CSize size = Measure(kFitRoom, kFitRoom);
    const CRect r = GetRect();
    SetRect(CRect(r.left, r.top, r.left + size.cx, r.top + size.cy));
}

void CGroup::SetFocus()
{
    if (!FocusChildInTabOrder()) CPaintObject::SetFocus();
}

void CGroup::Draw(CDC& dc)
{
    if (!row_lines_) return;
    const CRect c = GetClientRect();
    CPen pen(vn::gdi::PS_SOLID, 1, kRowLineColor);
    CPen* old = dc.SelectObject(&pen);
    int y_end = 0;
    for (int height : row_heights_) {
        y_end += height + row_gap_;
        // The middle of the gap below the row: height 10 and gap 4 give y_end 14 and a line at 12.
        const int y = y_end - row_gap_ / 2;
        dc.MoveTo(0, y);
        dc.LineTo(c.Width(), y);
    }
    // The pen must be out of the device context before it is destroyed at the end of the scope.
    dc.SelectObject(old);
}

void CTableGroup::SetColumnWidth(int column, int width)
{
    if (column < 0) return;
    Slot(column_widths_, column) = width;
}
