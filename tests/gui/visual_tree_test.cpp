// The tree of panel objects: stacking, hit testing, keeping children
// inside, dragging on the grid, tab order, the owning module's
// notifications and commands, the enumeration popup and line hits.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "document/CUG.h"
#include "gui/CBorder.h"
#include "gui/ContextMenuBuilder.h"
#include "gui/GroupLoose.h"
#include "gui/GuiState.h"
#include "gui/LineGeometry.h"
#include "platform/wnd/Input.h"
#include "platform/wnd/Menus.h"
#include "platform/wnd/ModalServices.h"
#include "testkit/PanelRig.h"

using vn::testkit::Box;
using vn::testkit::InputRecord;
using vn::testkit::PanelWindow;

namespace {

constexpr vn::gdi::COLORREF kRed = vn::gdi::RGB(200, 40, 40);
constexpr vn::gdi::COLORREF kBlue = vn::gdi::RGB(40, 40, 200);

// A box with a stacking rank chosen by the test, which can also report its own destruction through
// a flag.
class RankedBox final : public Box {
public:
    RankedBox(int rank, bool* deleted = nullptr) : Box(kRed), rank_(rank), deleted_(deleted) {}
    ~RankedBox() override
    {
        // The flag is a variable of the test and has to outlive the box, because the destructor
        // writes through the pointer. Tests that don't watch for deletion leave it null.
        if (deleted_) *deleted_ = true;
    }
    int GetZOrder() const override { return rank_; }

private:
    int rank_;
    bool* deleted_;
};

// A document module that records the commands chosen for it.
class RecordingModule final : public CUG {
public:
    // Keeps the view and id in order of arrival and does not call the base class, so a test can
    // count exactly what reached the module.
    void OnMenuCommand(int view, int id) override { commands.push_back({view, id}); }
    struct Command {
        int view;
        int id;
    };
    std::vector<Command> commands;
};

// Lists the children in the iterator's order, which is front to back: a child moved to the front
// of its band comes out before the others of its rank.
std::vector<CVisualOb*> ChildrenOf(CVisualOb& parent)
{
    std::vector<CVisualOb*> out;
    auto it = parent.NewChildIterator();
    for (it->First(); !it->IsDone(); it->Next()) out.push_back(it->Current());
    return out;
}

// Creates a box, hands it to the parent and then gives it a rectangle in the parent's own
// coordinates. The parent owns the box, so tests use the returned pointer without deleting it.
Box* Place(CVisualOb& parent, CRect r, vn::gdi::COLORREF colour = kBlue)
{
    auto* box = new Box(colour);
    parent.AddOwnedChild(box);
    box->SetRect(r);
    return box;
}

// The tests read and write globals such as DragOrigin, CaptureVisual, FocusVisual and
// MenuTargetVisual, so the GUI state is reset both before and after each test.
struct TreeTest : ::testing::Test {
    void SetUp() override
    {
        vn::testkit::ResetGuiState();
        GetContextMenuBuilder().Reset();
    }
    void TearDown() override
    {
        vn::testkit::ResetGuiState();
        // The tab order test holds Shift down through this state. Clearing it here as well keeps a
        // held key from reaching the next test.
        vn::wnd::SetModifierState(false, false, false);
    }
};

}  // namespace

TEST_F(TreeTest, ChildrenStackByRankNewOnesBelowTheirOwnRank)
{
    Box parent(kBlue);
    auto* first = new RankedBox(100);
    auto* low = new RankedBox(1);
    auto* second = new RankedBox(100);
    parent.AddOwnedChild(first);
    parent.AddOwnedChild(low);
    parent.AddOwnedChild(second);
    // The second box of rank 100 goes below the first one of that rank but above the box of rank
    // 1, although that box was added before it.
    EXPECT_EQ(ChildrenOf(parent), (std::vector<CVisualOb*>{first, second, low}));
    // Reordering stays inside a child's band.
    parent.MoveChildToFront(second);
    EXPECT_EQ(ChildrenOf(parent), (std::vector<CVisualOb*>{second, first, low}));
    parent.MoveChildToBack(second);
    EXPECT_EQ(ChildrenOf(parent), (std::vector<CVisualOb*>{first, second, low}));
    // This box is alone in its rank, so the front of its band is still below both boxes of rank
    // 100 and the order stays the same.
    parent.MoveChildToFront(low);
    EXPECT_EQ(ChildrenOf(parent), (std::vector<CVisualOb*>{first, second, low}));
    EXPECT_EQ(low->GetParent(), &parent);
}

TEST_F(TreeTest, HitTestingFindsTheDeepestTopmostObject)
{
    PanelWindow window(200, 100);
    // A new child goes below the earlier ones of its rank.
    Box* above = Place(window, CRect(50, 0, 150, 50));
    // Overlaps the earlier box for x from 50 to 99 and y from 0 to 49. The earlier one lies above,
    // so it takes the hit at (55, 5).
    Box* below = Place(window, CRect(0, 0, 100, 100));
    // Its rectangle is relative to its parent, whose left edge is at 50, so in the window it
    // covers (60, 10) to (80, 30).
    Box* inner = Place(*above, CRect(10, 10, 30, 30));
    Box* glass = Place(window, CRect(0, 60, 200, 100));
    // With this flag the box lets hits through although it lies over the lower strip: (10, 70)
    // reaches the box beneath it and (160, 70) reaches the window.
    glass->SetFlag(VOF_NO_HIT, true);
    struct Case {
        CPoint point;
        CVisualOb* hit;
    };
    // Right and bottom edges are exclusive: (79, 29) is still in the inner box, while (80, 30)
    // belongs to its parent. At x = 200 the point is outside the 200 pixel wide window, which
    // gives null and leaves found false.
    for (const Case c : {Case{{5, 5}, below}, Case{{55, 5}, above}, Case{{62, 12}, inner}, Case{{79, 29}, inner},
                         Case{{80, 30}, above}, Case{{150, 10}, &window}, Case{{10, 70}, below},
                         Case{{160, 70}, &window}, Case{{199, 99}, &window}, Case{{200, 10}, nullptr}}) {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y);
        bool found = false;
        EXPECT_EQ(window.HitTest(c.point.x, c.point.y, found), c.hit);
        EXPECT_EQ(found, c.hit != nullptr);
    }
    // The point in the object's own terms, both ways.
    CPoint p(62, 12);
    window.MapPointTo(inner, p);
    EXPECT_EQ(p, CPoint(2, 2));
    // The two boxes are not parent and child, so the point has to go up to the window and down
    // again. The target starts at the window's origin, which brings back (62, 12).
    inner->MapPointTo(below, p);
    EXPECT_EQ(p, CPoint(62, 12));
    EXPECT_EQ(inner->GetRectInWindow(), CRect(60, 10, 80, 30));
    EXPECT_EQ(inner->FindWindowAncestor(), &window);
}

// The child is shifted without changing its size until 8 pixels of it lie inside. Off the left, a
// child 20 wide ends with its right edge at 8 and its left at -12. Off the bottom right, its
// corner moves to (100 - 8, 80 - 8) = (92, 72). A child that already shows 8 pixels or more stays
// where it is.
TEST_F(TreeTest, KeepChildInsideLeavesEightPixelsOnEachAxis)
{
    struct Case {
        CRect child;
        CRect kept;
    };
    // The parent's client area is 100 x 80.
    for (const Case c : {Case{{-50, 10, -30, 30}, {-12, 10, 8, 30}},    // fully off the left
                         Case{{-12, 10, 8, 30}, {-12, 10, 8, 30}},      // exactly 8 inside
                         Case{{-15, 10, 5, 30}, {-12, 10, 8, 30}},      // 5 inside
                         Case{{120, 90, 140, 110}, {92, 72, 112, 92}},  // off the bottom right
                         Case{{40, -40, 60, -20}, {40, -12, 60, 8}},    // off the top
                         Case{{10, 10, 30, 30}, {10, 10, 30, 30}}}) {   // inside
        Box parent(kBlue);
        parent.SetRect(CRect(0, 0, 100, 80));
        Box* child = Place(parent, c.child);
        parent.KeepChildInside(child);
        EXPECT_EQ(child->GetRect(), c.kept);
    }
}

// Horizontally the centre of the box lands on a grid line, vertically its top edge does. Both
// round down to the lower multiple of the grid, not to the nearest one.
TEST_F(TreeTest, DraggingSnapsTheCentreAndTopToTheParentsGrid)
{
    struct Case {
        CRect start;
        CPoint delta;
        CRect end;
    };
    // Centre 13 and top 16 on grid 8.
    for (const Case c : {Case{{10, 16, 16, 26}, {0, 0}, {5, 16, 11, 26}},   // centre to 8
                         Case{{10, 16, 16, 26}, {3, 0}, {13, 16, 19, 26}},  // centre to 16
                         Case{{5, -3, 11, 7}, {0, 0}, {5, -8, 11, 2}},      // a top of -3 goes up to -8
                         Case{{4, 8, 12, 18}, {0, 0}, {4, 8, 12, 18}},      // on the grid: no move
                         Case{{4, 8, 12, 18}, {-1, -1}, {-4, 0, 4, 10}}}) {
        PanelWindow window(100, 60);
        window.SetGridSize(8);
        Box* box = Place(window, c.start);
        // In the last case the centre 8 and top 8 each move by -1 to 7, and both round down to 0.
        // The box is 8 wide, so its left edge ends at -4. The top of -3 in the third case shows
        // that negative values round away from zero.
        box->DragMoveBy(c.delta);
        EXPECT_EQ(box->GetRect(), c.end);
    }
}

TEST_F(TreeTest, ACapturedObjectDragsTheMovableSelectionAndTheDropKeepsItInside)
{
    PanelWindow window(200, 100);
    window.SetGridSize(8);
    Box* pressed = Place(window, CRect(16, 16, 32, 32));
    Box* other = Place(window, CRect(48, 16, 64, 32));
    Box* fixed = Place(window, CRect(80, 16, 96, 32));
    // All three boxes are selected but two get the movable flag below, so the third shows that
    // selection alone does not make a box follow a drag.
    for (Box* b : {pressed, other, fixed}) b->SetSelected(true);
    pressed->SetFlag(VOF_MOVABLE, true);
    other->SetFlag(VOF_MOVABLE, true);
    pressed->SetCapture();
    // The grab point is relative to the pressed box, so it lies at (24, 24) in the window. Moving
    // the pointer to x = 44 takes the box's centre from 24 to 44, which snaps down to 40 and puts
    // the left edge at 32.
    DragOrigin = CPoint(8, 8);
    // The pointer 20 pixels right of the grab point: both movable boxes
    // follow, their centres snapped to the grid.
    window.RouteMouseMove(0, CPoint(16 + 8 + 20, 16 + 8));
    EXPECT_EQ(pressed->GetRect(), CRect(32, 16, 48, 32));
    EXPECT_EQ(other->GetRect(), CRect(64, 16, 80, 32));
    EXPECT_EQ(fixed->GetRect(), CRect(80, 16, 96, 32));
    // Far out to the left; the drop pulls the selection back in.
    window.RouteMouseMove(0, CPoint(32 + 8 - 400, 24));
    // While the button is held the boxes may go far outside the window; the drop is what brings
    // them back. The pressed box ends with its right edge at 8, the same margin that
    // KeepChildInside leaves.
    window.DropAt(0, 0);
    EXPECT_EQ(pressed->GetRect().right, 8);
    // Releasing the button ends the capture, which the drop is not asked to do here.
    window.RouteLButtonUp(0, CPoint(0, 0));
    EXPECT_EQ(CaptureVisual, nullptr);
}

TEST_F(TreeTest, TabMovesTheFocusThroughSiblingsAndWraps)
{
    struct Case {
        int from;
        bool shift;
        int to;
    };
    for (const Case c : {Case{0, false, 1}, Case{2, false, 0}, Case{1, true, 0}, Case{0, true, 2}, Case{1, false, 2}}) {
        SCOPED_TRACE(testing::Message() << c.from << (c.shift ? " shift" : ""));
        PanelWindow window(100, 40);
        // Indexed by tab index and not by creation order, so the numbers in the cases name tab
        // positions.
        std::vector<Box*> boxes(3);
        // Tab indices 2, 0, 1 in stacking order; one box takes no part.
        for (int index : {2, 0, -1, 1}) {
            Box* box = Place(window, CRect(0, 0, 10, 10));
            // The box with -1 is created between the others but must be passed over in both
            // directions, also when the focus wraps.
            box->SetTabOrder(index);
            if (index >= 0) boxes[static_cast<size_t>(index)] = box;
        }
        boxes[c.from]->SetFocus();
        // OnChar receives the character without the state of Shift, so the modifier has to be set
        // before the call.
        vn::wnd::SetModifierState(c.shift, false, false);
        boxes[c.from]->OnChar('\t', 1, 0);
        EXPECT_EQ(FocusVisual, boxes[c.to]);
        vn::wnd::SetModifierState(false, false, false);
    }
    // Enter moves forwards; a sibling set with a tab index climbs to its
    // parent's siblings before it wraps.
    PanelWindow window(100, 40);
    Box* group = Place(window, CRect(0, 0, 50, 40));
    group->SetTabOrder(0);
    Box* inside = Place(*group, CRect(0, 0, 10, 10));
    inside->SetTabOrder(0);
    Box* next = Place(window, CRect(60, 0, 70, 10));
    next->SetTabOrder(1);
    inside->SetFocus();
    inside->OnChar('\r', 1, 0);
    // The inner box is the one tab stop in its group, so the search continues from the group,
    // which has index 0 in the window, and finds index 1 there.
    EXPECT_EQ(FocusVisual, next);
}

// One module and one visual are followed through selection, restacking, commands and deletion. The
// module belongs to the test, which deletes it at the end.
TEST_F(TreeTest, TheOwningModuleSelectsDeletesAndRestacksItsVisuals)
{
    auto* module = new RecordingModule;
    PanelWindow window(100, 60);
    bool deleted = false;
    auto* visual = new RankedBox(100, &deleted);
    visual->SetUG(module);
    // Added without giving the window ownership, since deleting the module is what has to destroy
    // this visual.
    window.AddChild(visual);
    Box* other = Place(window, CRect(0, 0, 10, 10));
    visual->SetRect(CRect(0, 0, 20, 20));
    // Restacking works on the module's open visuals, so the children are opened before the
    // notifications are sent.
    window.OpenChildren();

    // Selection both ways.
    visual->SetSelected(true);
    EXPECT_TRUE(module->IsSelected());
    // The change now starts at the module and has to reach the visual, the reverse of the step
    // before.
    module->SetSelected(false, false);
    EXPECT_FALSE(visual->IsSelected());

    // 51 brings the module's open visuals to the front, 55 sends them back.
    EXPECT_EQ(ChildrenOf(window), (std::vector<CVisualOb*>{visual, other}));
    // The qualified call runs the base class's handling directly, past any override in the
    // window's class.
    window.CVisualOb::OnNotify(nullptr, 55, module);
    EXPECT_EQ(ChildrenOf(window), (std::vector<CVisualOb*>{other, visual}));
    window.CVisualOb::OnNotify(nullptr, 51, module);
    EXPECT_EQ(ChildrenOf(window), (std::vector<CVisualOb*>{visual, other}));

    // A command outside the view's ranges goes to the module; the others up.
    const int kView = CVisualOb::kPanelView;
    // The ids of both loops sit at the edges of two ranges the view keeps from the module, 35128
    // to 35177 and 35300 to 38300. This loop sends the neighbours just outside them.
    for (const int id : {35100, 35127, 35178, 35299, 38301}) visual->OnContextMenuCommand(id, 1, 2);
    for (const int id : {35128, 35150, 35177, 35300, 38300}) visual->OnContextMenuCommand(id, 1, 2);
    // Five entries mean that the second loop added none. The ASSERT also protects the indexing
    // below.
    ASSERT_EQ(module->commands.size(), 5u);
    EXPECT_EQ(module->commands[0].id, 35100);
    EXPECT_EQ(module->commands[0].view, kView);
    EXPECT_EQ(module->commands[4].id, 38301);

    // The module going away takes its visual with it.
    delete module;
    // The visual is destroyed and also taken out of the window's child list, so the window keeps
    // no pointer to it.
    EXPECT_TRUE(deleted);
    EXPECT_EQ(ChildrenOf(window), (std::vector<CVisualOb*>{other}));
}

TEST_F(TreeTest, ACommandOnAnObjectWithoutModuleClimbsWithThePointMapped)
{
    PanelWindow window(100, 60);
    Box* outer = Place(window, CRect(10, 20, 90, 60));
    Box* inner = Place(*outer, CRect(5, 5, 20, 20));
    inner->OnContextMenuCommand(35150, 2, 3);
    ASSERT_EQ(inner->input.size(), 1u);
    ASSERT_EQ(outer->input.size(), 1u);
    // The inner box starts at (5, 5) in the outer one, so the point (2, 3) becomes (7, 8) on its
    // way up.
    EXPECT_EQ(outer->input[0].point, CPoint(7, 8));
    EXPECT_EQ(outer->input[0].code, 35150);
}

TEST_F(TreeTest, TheEnumerationPopupNumbersItsEntries)
{
    PanelWindow window(100, 60);
    Box* box = Place(window, CRect(0, 0, 20, 20));
    vn::wnd::HeadlessModalServices& modal = vn::wnd::Headless();
    modal.Reset();
    std::vector<vn::wnd::MenuItemView> items;
    // Stands in for the user at the menu: it copies the entries while the menu exists, checks how
    // it was opened and returns the id of the second entry.
    modal.menuScript = [&](vn::wnd::HMENU menu, vn::wnd::UINT flags, vn::gdi::POINT, vn::wnd::HWND owner) {
        items = vn::wnd::MenuItems(menu);
        EXPECT_NE(flags & vn::wnd::TPM_RIGHTBUTTON, 0u);
        EXPECT_EQ(owner, window.Root());
        return 34929u;
    };
    box->ShowEnumPopupMenu(CPoint(10, 10), CString(u"Low,Mid=5,High"));
    // Done before the ASSERTs, so that an early return cannot skip it. The script holds references
    // to this function's locals.
    modal.Reset();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].text, u"1:Low");
    // Ids count up from 34928 in list order and the labels count from 1. The explicit value in
    // Mid=5 shifts neither: High is still 3 with id 34930.
    EXPECT_EQ(items[0].id, 34928u);
    EXPECT_EQ(items[2].text, u"3:High");
    EXPECT_EQ(items[2].id, 34930u);
    // The object stays the menu's target after the popup has closed, until its command is
    // delivered.
    EXPECT_EQ(MenuTargetVisual, box);
    // The choice comes back through the window to the object.
    window.PaintPending();
    ASSERT_FALSE(box->input.empty());
    EXPECT_EQ(box->input.back().what, InputRecord::Command);
    // The object receives the whole command id, not the position of the entry or its value.
    EXPECT_EQ(box->input.back().code, 34929);
    EXPECT_EQ(MenuTargetVisual, nullptr);
}

TEST_F(TreeTest, DeletingOwnedChildrenKeepsTheOthersAndOrphansNothing)
{
    bool owned_gone = false;
    bool kept_gone = false;
    // Created outside the block because it has to survive the parent, which dies at the block's
    // end.
    auto* kept = new RankedBox(100, &kept_gone);
    {
        Box parent(kBlue);
        auto* owned = new RankedBox(100, &owned_gone);
        parent.AddOwnedChild(owned);
        Place(*owned, CRect(0, 0, 5, 5));  // owned by the owned child
        // AddChild leaves ownership with the test, so DeleteOwnedChildren must pass this box over.
        parent.AddChild(kept);
        parent.DeleteOwnedChildren();
        EXPECT_TRUE(owned_gone);
        EXPECT_FALSE(kept_gone);
        EXPECT_EQ(ChildrenOf(parent), (std::vector<CVisualOb*>{kept}));
    }
    // The parent went first: the child forgot it.
    EXPECT_EQ(kept->GetParent(), nullptr);
    // The parent never owned this box, so it is deleted here, after the parent has cleared the
    // link to itself.
    delete kept;
    EXPECT_TRUE(kept_gone);
}

TEST_F(TreeTest, SingleAndEmptyIteratorsKeepToTheirSlot)
{
    CBorder frame;
    Box inner(kBlue);
    // The inner box is on the stack, so it is added without ownership; the frame must not delete
    // it.
    frame.AddChild(&inner);
    EXPECT_EQ(frame.GetInner(), &inner);
    auto it = frame.NewChildIterator();
    // A fresh iterator counts as done until First puts it on the slot.
    EXPECT_TRUE(it->IsDone()) << "not started";
    it->First();
    EXPECT_EQ(it->Current(), &inner);
    it->InsertBefore(&frame);
    EXPECT_EQ(frame.GetInner(), &inner) << "inserting beside the slot does nothing";
    it->Next();
    EXPECT_TRUE(it->IsDone());
    EXPECT_FALSE(it->Find(&frame));
    // A successful Find also places the iterator, which had run past the end, so RemoveCurrent has
    // something to remove.
    EXPECT_TRUE(it->Find(&inner));
    // Removing hands the child back without deleting it and leaves both the slot and the iterator
    // empty.
    EXPECT_EQ(it->RemoveCurrent(), &inner);
    EXPECT_EQ(frame.GetInner(), nullptr);
    EXPECT_TRUE(it->IsDone());

    // The base class's iterator stands for an object without children: it is done even after
    // First, and removing or finding yields nothing instead of failing.
    auto none = inner.CVisualOb::NewChildIterator();
    none->First();
    EXPECT_TRUE(none->IsDone());
    EXPECT_EQ(none->RemoveCurrent(), nullptr);
    EXPECT_FALSE(none->Find(&inner));
}

// The distance is measured to the segment and not to its endless line: at width 2 a point 1 past
// the end hits and one 2 past it misses. At width 4 a distance of 2 hits and 3 misses; at width 1
// a distance of 1 still hits. A segment of no length is not hit even at its own point.
TEST(LineGeometry, SegmentsHitWithinHalfTheirWidth)
{
    using vn::gui::HitLineSegment;
    struct Case {
        int x1, y1, x2, y2, px, py, width;
        bool hit;
    };
    for (const Case c :
         {Case{0, 0, 10, 0, 5, 1, 1, true}, Case{0, 0, 10, 0, 5, 2, 1, false}, Case{0, 0, 10, 0, 5, 2, 4, true},
          Case{0, 0, 10, 0, 5, 3, 4, false}, Case{0, 0, 10, 10, 5, 6, 2, true}, Case{0, 0, 10, 0, 12, 0, 2, false},
          Case{0, 0, 10, 0, 11, 0, 2, true}, Case{4, 4, 4, 4, 4, 4, 10, false}}) {
        SCOPED_TRACE(testing::Message() << c.px << "," << c.py << " width " << c.width);
        EXPECT_EQ(HitLineSegment(c.x1, c.y1, c.x2, c.y2, c.px, c.py, c.width), c.hit);
    }
    // Splits the vector (3, 4) along and across the direction (10, 0). The part along it is (3, 0)
    // with length 3, the part across it is (0, 4) with length 4. The length of the direction
    // itself plays no part.
    const vn::gui::Projection p = vn::gui::ProjectOnto({3, 4}, {10, 0});
    EXPECT_DOUBLE_EQ(p.px, 3);
    EXPECT_DOUBLE_EQ(p.qy, 4);
    EXPECT_DOUBLE_EQ(p.p_length, 3);
    EXPECT_DOUBLE_EQ(p.q_length, 4);
}
