// Layout groups against tables of child sizes: grids, fill rows and
// columns, fixed columns, stacks, loose groups, fitting and focus.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "gui/CGroup.h"
#include "gui/GroupLoose.h"
#include "gui/GuiState.h"
#include "platform/wnd/Input.h"
#include "testkit/PanelRig.h"

using vn::testkit::Box;

namespace {

// Measures its natural size, or less when the room is smaller and it may
// shrink; counts how often it is placed.
class Part final : public Box {
public:
    Part(CSize natural, std::uint32_t flags = 0, bool shrinks = false)
        : Box(vn::gdi::RGB(90, 90, 90)), natural_(natural), shrinks_(shrinks)
    {
        SetFlag(flags, true);
        // Marks the part as owned, so that DeleteOwnedChildren frees it after it was added with
        // AddItem.
        SetFlag(VOF_OWNED, true);
    }
    CSize Measure(int w, int h) override
    {
        CSize s = natural_;
        // The room can come in negative once gaps are taken off, so it is cut at 0 before it
        // limits the size.
        if (shrinks_) s = CSize(std::min(s.cx, std::max(0, w)), std::min(s.cy, std::max(0, h)));
        StoreMeasuredSize(s);
        return s;
    }
    void SetRect(const CRect& r) override
    {
        // Counts each call, even one with an unchanged rectangle, so a needless new layout is
        // noticed.
        ++placed;
        Box::SetRect(r);
    }
    int placed = 0;

private:
    CSize natural_;
    bool shrinks_;
};

struct Cell {
    int row;
    int column;
    CSize size;
    std::uint32_t flags = 0;
    bool shrinks = false;
};

// The parts come back in the order of `cells`, which lets a test match them by index with the
// expected rectangles. The group holds them; the vector is for looking.
std::vector<Part*> Fill(CGroup& group, const std::vector<Cell>& cells)
{
    std::vector<Part*> parts;
    for (const Cell& c : cells) {
        auto* p = new Part(c.size, c.flags, c.shrinks);
        group.AddItem(p, c.row, c.column);
        parts.push_back(p);
    }
    return parts;
}

}  // namespace

TEST(GroupLayout, AGridMeasuresItsCellsAndPlacesThem)
{
    struct Case {
        const char* what;
        std::vector<Cell> cells;
        CSize room;
        CSize measured;
        CRect placed;                 // the group's rectangle
        std::vector<CRect> children;  // where each child lands
    };
    // Each column adds a gap of 2 to its right and each row a gap of 4 below, the last ones
    // included: 30 + 2 + 40 + 2 = 74 wide and 20 + 4 = 24 high. A lower child is centred in its
    // row, so 10 in 20 starts at 5. Spare room goes to the fill column or row: placed at 84
    // instead of 44, column 1 grows from 20 to 60 and its filling child covers 22 to 82. In a room
    // of 68, the fill row gets 68 - 34 - 4 = 30, provided its child can shrink.
    const std::vector<Case> cases = {
        {"two cells in a row",
         {{0, 0, {30, 10}}, {0, 1, {40, 20}}},
         {500, 500},
         {74, 24},
         {0, 0, 74, 24},
         {{0, 5, 30, 15}, {32, 0, 72, 20}}},
        {"a column of two with the narrow one centred",
         {{0, 0, {30, 10}, VOF_CENTER_X}, {1, 0, {50, 10}}},
         {500, 500},
         {52, 28},
         {0, 0, 52, 28},
         {{10, 0, 40, 10}, {0, 14, 50, 24}}},
        {"the fill column takes the spare width",
         {{0, 0, {20, 10}}, {0, 1, {20, 10}, VOF_FILL_X}, {1, 1, {10, 10}}},
         {500, 500},
         {44, 28},
         {0, 0, 84, 28},
         {{0, 0, 20, 10}, {22, 0, 82, 10}, {22, 14, 32, 24}}},
        {"the fill row takes the spare height and its child fills it",
         {{0, 0, {20, 10}}, {1, 0, {20, 10}, VOF_FILL_Y}},
         {500, 500},
         {22, 28},
         {0, 0, 22, 48},
         {{0, 0, 20, 10}, {0, 14, 20, 44}}},
        {"a fill row shrinks when the room is short",
         {{0, 0, {20, 30}}, {1, 0, {20, 40}, VOF_FILL_Y, true}},
         {500, 68},
         {22, 68},
         {0, 0, 22, 68},
         {{0, 0, 20, 30}, {0, 34, 20, 64}}},
        {"unless its children need more",
         {{0, 0, {20, 30}}, {1, 0, {20, 40}, VOF_FILL_Y}},
         {500, 68},
         {22, 78},
         {0, 0, 22, 78},
         {{0, 0, 20, 30}, {0, 34, 20, 74}}},
        {"a fill column shrinks likewise",
         {{0, 0, {30, 10}}, {0, 1, {50, 10}, VOF_FILL_X, true}},
         {64, 500},
         {64, 14},
         {0, 0, 64, 14},
         {{0, 0, 30, 10}, {32, 0, 62, 10}}},
        {"an empty row between counts its gap",
         {{0, 0, {10, 10}}, {2, 0, {10, 10}}},
         {500, 500},
         {12, 32},
         {0, 0, 12, 32},
         {{0, 0, 10, 10}, {0, 18, 10, 28}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CGroup group;
        std::vector<Part*> parts = Fill(group, c.cells);
        EXPECT_EQ(group.Measure(c.room.cx, c.room.cy), c.measured);
        group.SetRect(c.placed);
        for (size_t i = 0; i < parts.size(); ++i) EXPECT_EQ(parts[i]->GetRect(), c.children[i]) << "child " << i;
        // The parts are on the heap and the group is a local of this round, so they are freed
        // here.
        group.DeleteOwnedChildren();
    }
}

TEST(GroupLayout, MovingAGroupWithoutResizingItLeavesItsChildrenAlone)
{
    CGroup group;
    std::vector<Part*> parts = Fill(group, {{0, 0, {30, 10}}, {0, 1, {40, 20}}});
    const CSize size = group.Measure(500, 500);
    group.SetRect(CRect(CPoint(0, 0), size));
    // The baseline for the counts below: the first SetRect places each child once.
    ASSERT_EQ(parts[0]->placed, 1);
    // Children's rectangles are relative to the group, so a pure move leaves them valid and does
    // not place them again.
    group.SetRect(CRect(CPoint(100, 50), size));
    EXPECT_EQ(group.GetRect(), CRect(CPoint(100, 50), size));
    EXPECT_EQ(parts[0]->placed, 1);
    EXPECT_EQ(parts[1]->placed, 1);
    // Ten pixels wider is a new size, and the layout runs again.
    group.SetRect(CRect(CPoint(100, 50), CSize(size.cx + 10, size.cy)));
    EXPECT_EQ(parts[0]->placed, 2);
    group.DeleteOwnedChildren();
}

TEST(GroupLayout, ATableKeepsItsColumnWidths)
{
    CTableGroup table;
    // Column 1 is left out on purpose of this call sequence, between two columns with set widths.
    table.SetColumnWidth(0, 50);
    table.SetColumnWidth(2, 15);
    std::vector<Part*> parts = Fill(table, {{0, 0, {80, 10}, VOF_FILL_X}, {0, 1, {30, 10}}, {1, 2, {10, 5}}});
    // Column 1 was never set: it stays 0 wide, whatever its child measures.
    EXPECT_EQ(table.Measure(500, 500), CSize(52 + 2 + 17, 14 + 9));
    // The child of 80 does not widen its column of 50, nor does the child of 10 narrow the one of
    // 15.
    EXPECT_EQ(table.ColumnWidths(), (std::vector<int>{50, 0, 15}));
    // 200 is far more than the measured 71, so there is spare width that a plain group would give
    // to its fill column.
    table.SetRect(CRect(0, 0, 200, 23));
    EXPECT_EQ(parts[0]->GetRect(), CRect(0, 0, 50, 10)) << "a filling child takes its column's width only";
    EXPECT_EQ(table.ColumnWidths(), (std::vector<int>{50, 0, 15})) << "no column takes the spare width";
    table.DeleteOwnedChildren();
}

TEST(GroupLayout, AStackGrowsByOneRowPerChild)
{
    CGroupStack stack;
    for (int i = 0; i < 4; ++i) {
        stack.AddChild(new Part(CSize(10 + i, 5)));
        EXPECT_EQ(stack.RowCount(), i + 1);
    }
    // The widest child, 13, sets the one column's width. Each row is 5 high plus its gap of 4,
    // which makes 36.
    EXPECT_EQ(stack.Measure(500, 500), CSize(13 + 2, 4 * (5 + 4)));
    EXPECT_EQ(stack.RowHeights(), (std::vector<int>{5, 5, 5, 5}));
    EXPECT_EQ(stack.ColumnWidths().size(), 1u);
    stack.DeleteOwnedChildren();
}

TEST(GroupLayout, AGroupFitsItselfToAChildThatChangedSize)
{
    Box parent(vn::gdi::RGB(1, 2, 3));
    auto* group = new CGroup;
    parent.AddOwnedChild(group);
    EXPECT_TRUE(group->TestFlag(VOF_FIT_CHILD | VOF_MENU_TO_PARENT));
    std::vector<Part*> parts = Fill(*group, {{0, 0, {30, 10}}});
    // 30 + 2 by 10 + 4 gives 32 x 14 at (5, 5).
    group->SetRect(CRect(CPoint(5, 5), group->Measure(500, 500)));
    EXPECT_EQ(group->GetRect(), CRect(5, 5, 37, 19));
    // The child grows: it measures more and reports its new rectangle.
    auto* grown = new Part(CSize(60, 30));
    group->AddItem(grown, 1, 0);
    // This call on the child is what makes the group fit itself; the test does not touch the
    // group's rectangle. The new size is 60 + 2 by 14 + 30 + 4, and the top-left corner stays.
    grown->SetRect(CRect(0, 0, 60, 30));
    EXPECT_EQ(group->GetRect(), CRect(5, 5, 5 + 62, 5 + 48));
    // The group also moves the child from the (0, 0) it reported to the start of row 1, below 10 +
    // 4.
    EXPECT_EQ(grown->GetRect(), CRect(0, 14, 60, 44));
    // A child that leaves the group leaves its cell.
    group->DeleteChild(grown);
    // Back to the size of the first child alone, without a leftover gap for the emptied row.
    EXPECT_EQ(group->Measure(500, 500), CSize(32, 14));
}

TEST(GroupLayout, AGroupPassesTheFocusToTheEndOfItsTabOrder)
{
    vn::testkit::ResetGuiState();
    CGroup group;
    std::vector<Part*> parts = Fill(group, {{0, 0, {5, 5}}, {0, 1, {5, 5}}, {0, 2, {5, 5}}});
    // The tab order differs from the order of adding, and -1 takes a part out of it.
    parts[0]->SetTabOrder(4);
    parts[1]->SetTabOrder(2);
    parts[2]->SetTabOrder(-1);
    // Without Shift the focus enters at the lowest order, 2.
    group.SetFocus();
    EXPECT_EQ(FocusVisual, parts[1]);
    // Shift means going backwards, so the focus enters at the highest order, 4.
    vn::wnd::SetModifierState(true, false, false);
    group.SetFocus();
    EXPECT_EQ(FocusVisual, parts[0]);
    vn::wnd::SetModifierState(false, false, false);
    CGroup empty;
    empty.SetFocus();
    // With no child to pass it to, the group keeps the focus itself.
    EXPECT_EQ(FocusVisual, &empty);
    // FocusVisual is global and points at a local group here, so it is cleared before that group
    // and the parts go away.
    vn::testkit::ResetGuiState();
    group.DeleteOwnedChildren();
}

TEST(GroupLayout, ALooseGroupKeepsItsChildrensPlaces)
{
    GroupLoose loose;
    auto* a = new Part(CSize(30, 20));
    auto* b = new Part(CSize(10, 10));
    loose.AddOwnedChild(a);
    loose.AddOwnedChild(b);
    // Just the top-left corners matter; the 1 x 1 sizes give way to the measured ones.
    a->SetRect(CRect(1200, 50, 1201, 51));
    b->SetRect(CRect(1300, 80, 1301, 81));
    // The far edges of the children, measured from the group's origin: 1300 + 10 and 80 + 10. The
    // room passed in does not limit this.
    EXPECT_EQ(loose.Measure(100, 100), CSize(1310, 90));
    loose.SetRect(CRect(0, 0, 50, 50));
    EXPECT_EQ(a->GetRect(), CRect(1200, 50, 1230, 70)) << "its measured size where it is";
    loose.MoveChildrenToOrigin();
    // One call shifts by at most 999 each way: 1200 becomes 201, while 50 reaches 0 at once. Both
    // children move by the same amount and keep their distance.
    EXPECT_EQ(a->GetRect(), CRect(201, 0, 231, 20));
    EXPECT_EQ(b->GetRect(), CRect(301, 30, 311, 40));
    loose.MoveChildrenToOrigin();
    EXPECT_EQ(a->GetRect(), CRect(0, 0, 30, 20)) << "a second shift reaches the origin";
    // After the second shift `b` is at (100, 30) and measures 10 x 10, which gives 110 x 40.
    EXPECT_EQ(loose.GetMinSize(), CSize(110, 40));
}
