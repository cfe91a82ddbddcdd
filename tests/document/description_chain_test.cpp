// Pin description chains: decorators appear only where a pin differs from
// its module type, keep their order, and leave the type's description alone.
#include <gtest/gtest.h>

#include <vector>

#include "document/CContainer.h"
#include "document/CPlug4.h"
#include "document/CUG.h"
#include "document/Plug_decorator_default.h"
#include "document/Plug_decorator_namable.h"
#include "registry/InterfaceObject.h"
#include "registry/ModuleRegistry.h"
#include "registry/Module_Info.h"
#include "testkit/ProjectBuilder.h"

using namespace vn::testkit;

namespace {
// Collects the orders from the pin's outermost decorator inwards, ending when GetInner gives null.
// The last number is therefore the description of the module type, 100 in these tests, and {20,
// 100} reads as one decorator of the pin in front of it.
std::vector<int> ChainOrders(CPlug4* pin)
{
    std::vector<int> orders;
    for (IPlugDescriptionDecorator* e = pin->FirstDescription(); e; e = e->GetInner())
        orders.push_back(e->GetDecoratorOrder());
    return orders;
}

// The cast is unchecked, so the module must be one whose pins are CPlug4 objects.
CPlug4* Pin(CUG* module, const char16_t* name)
{
    return static_cast<CPlug4*>(module->FindPlugByName(name));
}
}  // namespace

TEST(DescriptionChain, RenameInsertsOneNameDecoratorThatStays)
{
    ProjectBuilder b;
    CPlug4* level = Pin(b.AddModule(b.Root(), u"Test Osc"), u"Level");
    ASSERT_EQ(ChainOrders(level), (std::vector<int>{100}));

    level->SetName(u"Gain");
    EXPECT_EQ(ChainOrders(level), (std::vector<int>{20, 100}));
    level->SetName(u"Volume");
    EXPECT_EQ(ChainOrders(level), (std::vector<int>{20, 100}));
    EXPECT_EQ(level->GetName(), u"Volume");
    // Going back to the type's own name does not take the decorator out again: the chain stays
    // {20, 100}. A default behaves differently, see the next test.
    level->SetName(u"Level");
    EXPECT_EQ(ChainOrders(level), (std::vector<int>{20, 100}));
    EXPECT_EQ(level->GetName(), u"Level");
}

TEST(DescriptionChain, DefaultDecoratorOnlyWhileTheValueDiffers)
{
    ProjectBuilder b;
    CPlug4* level = Pin(b.AddModule(b.Root(), u"Test Osc"), u"Level");

    level->SetDefault(u"5");  // the type's own default
    EXPECT_EQ(ChainOrders(level), (std::vector<int>{100}));
    level->SetDefault(u"8");
    EXPECT_EQ(ChainOrders(level), (std::vector<int>{40, 100}));
    EXPECT_EQ(level->GetDefault(), u"8");
    EXPECT_EQ(level->GetValueText(), u"8");
    // With the order 40 decorator already in the chain, the update replaces the value it holds,
    // and GetDefault answers 9 instead of 8.
    level->UpdateDefault(u"9");
    EXPECT_EQ(level->GetDefault(), u"9");
    level->SetDefault(u"5");
    EXPECT_EQ(ChainOrders(level), (std::vector<int>{100}));
    EXPECT_EQ(level->GetDefault(), u"5");

    // UpdateDefault follows the same rule as SetDefault: whatever the 6 put into the chain is gone
    // once the value equals the type's 5 again.
    level->UpdateDefault(u"6");
    level->UpdateDefault(u"5");
    EXPECT_EQ(ChainOrders(level), (std::vector<int>{100}));
}

TEST(DescriptionChain, OrderIsFixedWhateverTheOrderOfChanges)
{
    ProjectBuilder b;
    CUG* osc = b.AddModule(b.Root(), u"Test Osc");
    CPlug4* level = Pin(osc, u"Level");
    // The three changes are made from the highest order to the lowest, 50, 40, 20. A chain that
    // just put each new decorator in front or at the back could not be told from a sorted one by a
    // single change, so all three are needed.
    level->SetPlugId(7);
    level->SetDefault(u"1");
    level->SetName(u"Gain");
    EXPECT_EQ(ChainOrders(level), (std::vector<int>{20, 40, 50, 100}));
    EXPECT_EQ(level->GetPlugId(), 7);

    // A pin declared as a GUI pin of the processing list carries its GUI
    // binding decorator from creation; others slot in around it.
    CPlug4* gui = Pin(b.AddModule(b.Root(), u"Test Gui Enum In"), u"Gui Choice");
    ASSERT_EQ(ChainOrders(gui), (std::vector<int>{30, 100}));
    // Here one new decorator has to go behind the existing 30 and the other in front of it, giving
    // 20, 30, 40, 100.
    gui->SetDefault(u"1");
    gui->SetName(u"Pick");
    EXPECT_EQ(ChainOrders(gui), (std::vector<int>{20, 30, 40, 100}));
}

TEST(DescriptionChain, RemovingTheRootOrAForeignDecoratorChangesNothing)
{
    ProjectBuilder b;
    CPlug4* level = Pin(b.AddModule(b.Root(), u"Test Osc"), u"Level");
    level->SetName(u"Gain");
    // The innermost description belongs to the module type, so a pin must not unlink or free it,
    // even when asked to directly.
    IPlugDescriptionDecorator* root = level->InnermostDescription();
    level->RemoveDecorator(root);
    // This decorator lives on the stack and was never inserted. RemoveDecorator has to leave it
    // alone, since deleting it would free memory that was not allocated.
    Plug_decorator_default foreign;
    level->RemoveDecorator(&foreign);
    EXPECT_EQ(ChainOrders(level), (std::vector<int>{20, 100}));
    EXPECT_EQ(level->InnermostDescription(), root);
}

TEST(DescriptionChain, DestroyingAPinLeavesTheTypeDescription)
{
    ProjectBuilder b;
    CUG* osc = b.AddModule(b.Root(), u"Test Osc");
    CPlug4* level = Pin(osc, u"Level");
    // The pointer is taken while the pin exists, because afterwards there is no pin left to ask.
    auto* root = static_cast<InterfaceObject*>(level->InnermostDescription());
    level->SetName(u"Gain");
    level->SetDefault(u"2");
    level->SetPlugId(9);
    // Deleting the module destroys the pin together with its name, default and id decorators. The
    // deletion has to stop before the root, which other modules of the type still use.
    osc->Delete();
    // The type still owns and answers with its description.
    EXPECT_EQ(LookupModuleInfo(u"Test Osc")->FindPin(2), root);
    // The root still says Level and not Gain, since the rename was held by the pin's own
    // decorator.
    EXPECT_EQ(root->Name(), u"Level");
}
