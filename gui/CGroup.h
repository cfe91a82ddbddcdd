#pragma once
// Layout groups that arrange the small parts of a panel control without a
// layout editor:
//  - CGroup: a grid of cells sized from what the children measure, with a
//    gap after every row (4) and column (2); the last cell marked
//    VOF_FILL_Y (VOF_FILL_X) names the row (column) that takes the spare
//    room; children are centred vertically in their row and, with
//    VOF_CENTER_X, horizontally in their column;
//  - CGroupStack: each added child in a new row of column 0;
//  - CTableGroup: a grid whose column widths are set, never measured.
// A new group passes right clicks to its parent and fits itself to its
// children. Deleting a group frees its lists, not its children (the
// owned-children rule deletes those first). GUI thread only.

#include <list>
#include <vector>

#include "gui/CPaintObject.h"

class CGroup : public CPaintObject {
public:
    static constexpr int kDefaultRowGap = 4;
    static constexpr int kDefaultColumnGap = 2;
    // The room a group measures itself with when a child changed size.
    static constexpr int kFitRoom = 20000;
    static constexpr vn::gdi::COLORREF kRowLineColor = vn::gdi::RGB(200, 200, 200);

    CGroup();
    ~CGroup() override;

    // Adds the child by its stacking rank and puts it in a cell.
    void AddItem(CVisualOb* child, int row, int column);
    void RemoveItem(CVisualOb* child);
    void SetSpacing(int column_gap, int row_gap);
    // Draws a dividing line after every row.
    void SetRowLines(bool on) { row_lines_ = on; }

    std::unique_ptr<VisualIterator> NewChildIterator() override;
    CSize Measure(int available_width, int available_height) override;
    // Lays the children out again when the size changes.
    void SetRect(const CRect& rect) override;
    // Leaves the cell list too.
    void RemoveChild(CVisualOb* child) override;
    void OnChildRectChanged(CVisualOb* child) override;
    // To the child lowest in tab order (highest with Shift), else the group.
    void SetFocus() override;
    void Draw(CDC& dc) override;

    const std::vector<int>& ColumnWidths() const { return column_widths_; }
    const std::vector<int>& RowHeights() const { return row_heights_; }
    int RowCount() const { return largest_row_ + 1; }
    // The first child put in that cell; null when there is none.
    CVisualOb* GetCell(int row, int column) const;

protected:
    struct group_item {
        CVisualOb* child = nullptr;
        int row = 0;
        int column = 0;
    };

    bool fixed_columns_ = false;
    std::vector<int> column_widths_;

private:
    struct Lines {
        int fill_row = -1;
        int fill_column = -1;
        int width = 0;
        int height = 0;
    };
    // Row heights and (unless fixed) column widths from the children's
    // sizes, measured now (measure) or as stored.
    Lines Rebuild(bool measure, int available_width, int available_height);
    int ColumnStart(int column) const;
    int RowStart(int row) const;

    std::list<CVisualOb*> children_;
    int largest_row_ = -1;
    int row_gap_ = kDefaultRowGap;
    int column_gap_ = kDefaultColumnGap;
    bool row_lines_ = false;
    std::vector<group_item> cells_;
    std::vector<int> row_heights_;
    bool in_layout_ = false;
};

class CGroupStack : public CGroup {
public:
    // A new row below the others, column 0.
    void AddChild(CVisualOb* child) override { AddItem(child, RowCount(), 0); }
};

class CTableGroup : public CGroup {
public:
    CTableGroup() { fixed_columns_ = true; }
    void SetColumnWidth(int column, int width);
};
