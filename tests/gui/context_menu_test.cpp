// The context-menu builder: order keys and dividing lines, assigned ids,
// columns, sub-menus and inserted popups, and where a chosen id goes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/ContextMenuBuilder.h"
#include "gui/GuiState.h"
#include "platform/wnd/Menus.h"
#include "platform/wnd/ModalServices.h"
#include "testkit/PanelRig.h"

using vn::testkit::Box;
using vn::testkit::InputRecord;
using vn::testkit::PanelWindow;
using vn::wnd::MenuItemView;

namespace {

// Fills the shared context-menu builder, shows its menu through the headless modal services and
// checks the items and the delivery of a choice. Show() installs a script that copies the menu's
// items while it is up and answers with an id, where 0 stands for no choice. The Box objects
// record the input they get, which reveals where a command went. Builder and GUI state are global,
// so the fixture resets both before and after each test.
constexpr vn::gdi::COLORREF kGrey = vn::gdi::RGB(128, 128, 128);

// Shows the builder's menu headless and returns its items (sub-menus as
// their handles).
std::vector<MenuItemView> Show(ContextMenuBuilder& builder, PanelWindow& window, unsigned answer = 0)
{
    vn::wnd::HeadlessModalServices& modal = vn::wnd::Headless();
    modal.Reset();
    std::vector<MenuItemView> items;
    // The script runs inside ShowMenu, so the items are read while the menu exists; reading them
    // after the call would depend on how long it lives.
    modal.menuScript = [&](vn::wnd::HMENU menu, vn::wnd::UINT, vn::gdi::POINT, vn::wnd::HWND) {
        items = vn::wnd::MenuItems(menu);
        return answer;
    };
    builder.ShowMenu(10, 10, &window);
    // The script holds references to locals of this function, so it must be removed before they go
    // out of scope.
    modal.Reset();
    return items;
}

bool IsSeparator(const MenuItemView& item)
{
    return (item.flags & vn::wnd::MF_SEPARATOR) != 0;
}

struct MenuTest : ::testing::Test {
    void SetUp() override
    {
        vn::testkit::ResetGuiState();
        builder.Reset();
    }
    void TearDown() override
    {
        builder.Reset();
        vn::testkit::ResetGuiState();
    }
    // A reference to the one shared builder, not a copy: items left over from an earlier test
    // would show up here without the resets.
    ContextMenuBuilder& builder = GetContextMenuBuilder();
    PanelWindow window{100, 100};
};

}  // namespace

// Keys 20, 10, 10 are added and shown as 10, 10, line, 20. That makes four menu items from three
// entries, while the builder's own array holds no line, so "c (20)" is at 3 in the menu but at 2
// in the array.
TEST_F(MenuTest, ItemsAreOrderedByKeyWithALineWhereTheKeyChanges)
{
    Box target(kGrey);
    builder.AddCommand(&target, 34909, u"c (20)", 20, kMenuEntry);
    builder.AddCommand(&target, 34910, u"a (10)", 10, kMenuEntry);
    builder.AddCommand(&target, 34911, u"b (10)", 10, kMenuCheckedEntry);
    const std::vector<MenuItemView> items = Show(builder, window);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].text, u"a (10)");
    EXPECT_EQ(items[1].text, u"b (10)") << "equal keys keep the order they were added in";
    EXPECT_NE(items[1].flags & vn::wnd::MF_CHECKED, 0u);
    EXPECT_TRUE(IsSeparator(items[2]));
    EXPECT_EQ(items[3].text, u"c (20)");
    EXPECT_EQ(items[3].id, 34909u) << "own ids are shown as they are";
    // The array follows the sorted order.
    EXPECT_EQ(builder.Items()[2].text, u"c (20)");
}

// An automatic id follows the item's place in the array, not the count of automatic items: "own"
// at place 0 uses none, yet place 1 gets 41302 and place 2 gets 41303.
TEST_F(MenuTest, AnAssignedIdComesBackToItsTargetWithTheCallersId)
{
    Box first(kGrey);
    Box second(kGrey);
    builder.AddCommand(&first, 34915, u"own", 0, kMenuEntry);
    builder.AddAutoItem(&first, 5, u"auto one", 0, kMenuEntry);
    builder.AddAutoItem(&second, 6, u"auto two", 0, kMenuEntry);
    const std::vector<MenuItemView> items = Show(builder, window);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[1].id, 41302u);
    EXPECT_EQ(items[2].id, 41303u) << "the third item";
    // The argument is the zero-based place, so 2 means "auto two". Its target receives the
    // caller's id 6 and the point, never the assigned 41303.
    builder.DispatchAutoCommand(2, 4, 7);
    ASSERT_EQ(second.input.size(), 1u);
    EXPECT_EQ(second.input[0].code, 6);
    EXPECT_EQ(second.input[0].point, CPoint(4, 7));
    EXPECT_EQ(builder.FindTarget(34915), &first);
    EXPECT_EQ(builder.FindTarget(34916), nullptr);
    // Out of range: nothing.
    builder.DispatchAutoCommand(3, 0, 0);
    builder.DispatchAutoCommand(-1, 0, 0);
    EXPECT_EQ(second.input.size(), 1u);
}

// All forty share key 0, so no dividing line disturbs the count. The break flag sits on the item
// that opens a column: index 32, the 33rd entry, and no other.
TEST_F(MenuTest, ThirtyTwoEntriesFillAColumn)
{
    Box target(kGrey);
    for (int i = 0; i < 40; ++i) builder.AddAutoItem(&target, i, u"entry " + std::u16string(1, u'a' + i % 26), 0, 0);
    const std::vector<MenuItemView> items = Show(builder, window);
    ASSERT_EQ(items.size(), 40u);
    for (size_t i = 0; i < items.size(); ++i)
        EXPECT_EQ((items[i].flags & vn::wnd::MF_MENUBARBREAK) != 0, i == 32) << "entry " << i + 1;
}

// Seven entries make four top-level items, since the opening entry takes in the two after it and
// the closing one isn't shown. Both still use up a place: "More" is 1 and the close is 4, so "sub
// one" at 2 gets 41303 and "after" at 5 gets 41306.
TEST_F(MenuTest, SubMenusNestAndInsertedPopupsGoToTheTop)
{
    Box target(kGrey);
    const vn::wnd::HMENU inserted = vn::wnd::CreatePopupMenu();
    vn::wnd::AppendMenu(inserted, vn::wnd::MF_STRING, 34920, u"inside the popup");
    builder.AddAutoItem(&target, 1, u"first", 0, kMenuEntry);
    builder.AddAutoItem(&target, 0, u"More", 0, kMenuOpenSub);
    builder.AddAutoItem(&target, 2, u"sub one", 0, kMenuEntry);
    builder.AddAutoItem(&target, 3, u"sub two", 0, kMenuEntry);
    builder.AddAutoItem(&target, 0, u"", 0, kMenuCloseSub);
    builder.AddAutoItem(&target, 4, u"after", 0, kMenuEntry);
    builder.AddPopup(inserted, u"Popup", 0);
    const std::vector<MenuItemView> items = Show(builder, window);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].text, u"first");
    EXPECT_EQ(items[1].text, u"More");
    ASSERT_NE(items[1].submenu, nullptr);
    // The sub-menu is read after Show() has returned, so its handle must outlive the ShowMenu
    // call.
    const std::vector<MenuItemView> sub = vn::wnd::MenuItems(items[1].submenu);
    ASSERT_EQ(sub.size(), 2u);
    EXPECT_EQ(sub[0].text, u"sub one");
    EXPECT_EQ(sub[0].id, 41303u) << "every item takes an id, whatever its kind";
    EXPECT_EQ(sub[1].id, 41304u);
    EXPECT_EQ(items[2].text, u"after");
    EXPECT_EQ(items[2].id, 41306u);
    EXPECT_EQ(items[3].text, u"Popup");
    EXPECT_EQ(items[3].submenu, inserted);
    EXPECT_EQ(builder.Items().back().target, nullptr) << "an inserted popup has no object of its own";
}

// The answer 34918 matches no item, so the command falls back to MenuTargetVisual. The answer
// 34917 belongs to an item, and that item's object wins although MenuTargetVisual is set again.
TEST_F(MenuTest, AChosenIdWithoutItemGoesToTheObjectTheMenuWasOpenedOn)
{
    auto* opened_on = new Box(kGrey);
    window.AddOwnedChild(opened_on);
    opened_on->SetRect(CRect(10, 10, 50, 50));
    auto* other = new Box(kGrey);
    window.AddOwnedChild(other);
    window.OpenChildren();
    builder.AddCommand(other, 34917, u"theirs", 0, kMenuEntry);
    MenuTargetVisual = opened_on;
    // The object's corner is at (10, 10), so this click at (15, 20) reaches it as (5, 10).
    DragOrigin = CPoint(15, 20);
    (void)Show(builder, window, 34918);
    window.PaintPending();
    ASSERT_EQ(opened_on->input.size(), 1u);
    EXPECT_EQ(opened_on->input[0].code, 34918);
    EXPECT_EQ(opened_on->input[0].point, CPoint(5, 10)) << "the click in the object's own terms";
    // The fallback target is cleared once the menu is done, which is why it is set afresh before
    // the second menu.
    EXPECT_EQ(MenuTargetVisual, nullptr);
    // An id that an item carries goes to that item's object.
    MenuTargetVisual = opened_on;
    (void)Show(builder, window, 34917);
    window.PaintPending();
    ASSERT_EQ(other->input.size(), 1u);
    EXPECT_EQ(other->input[0].code, 34917);
}

TEST_F(MenuTest, AnEmptyMenuShowsNothingAndAGoneTargetGetsNothing)
{
    vn::wnd::HeadlessModalServices& modal = vn::wnd::Headless();
    modal.Reset();
    builder.ShowMenu(0, 0, &window);
    EXPECT_EQ(modal.menusTracked, 0);
    // Allocated on the heap so that it can be deleted while the builder still has an item for it.
    // The item stays in the array, but its target must turn null instead of dangling.
    auto* target = new Box(kGrey);
    builder.AddAutoItem(target, 3, u"x", 0, kMenuEntry);
    delete target;
    EXPECT_EQ(builder.Items()[0].target, nullptr);
    builder.DispatchAutoCommand(0, 0, 0);  // nothing to reach, nothing broken
    SUCCEED();
}
