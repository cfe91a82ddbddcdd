// Building a container's panel: the decorators and the view, each module's
// frame, title and face by view kind, the panel group of a sub-container
// and the binding of panel objects' GUI pins.
#include <gtest/gtest.h>

#include <memory>

#include "document/CContainer.h"
#include "document/CUG.h"
#include "document/GuiPinBinding.h"
#include "gui/CGroup.h"
#include "gui/CMyView.h"
#include "gui/CUGWndTitle.h"
#include "gui/ContainerPanelBuilder.h"
#include "gui/Ctl_Wnd.h"
#include "gui/PatchAutomationDecorator_ui.h"
#include "gui/ScrollDecorator.h"
#include "gui/VisualIterators.h"
#include "gui/control_frame_grab.h"
#include "gui/control_group.h"
#include "parameters/GuiPinTypes.h"
#include "platform/wnd/Windows.h"
#include "registry/IPlug.h"
#include "testkit/PanelRig.h"
#include "testkit/ProjectBuilder.h"

using vn::testkit::PanelWindow;
using vn::testkit::PinNamed;
using vn::testkit::ProjectBuilder;

namespace {

// Builds panels from small in-memory projects and checks the visual tree that comes out. The
// fixture registers the module types and installs the panel builder before a test adds a module.
// The visual tests then let a module or container create its visuals under a root, either the bare
// KindRoot or a PanelWindow, and walk down from there with Children() and dynamic_cast. The two
// binding tests build no visuals: they bind GUI pins straight to PinHolder objects and read the
// pin values back.
constexpr int kStructureView = 256;

// A root that answers a view kind and holds what is built in it.
class KindRoot final : public CPaintObject {
public:
    explicit KindRoot(int kind) : kind_(kind) {}
    // Both calls run here, while children_ and the NewChildIterator override still exist. Once the
    // base destructor starts, a virtual call no longer reaches this class and the list is gone.
    ~KindRoot() override
    {
        DeleteOwnedChildren();
        OrphanChildren();
    }
    int GetViewMask() override { return kind_; }
    std::unique_ptr<VisualIterator> NewChildIterator() override
    {
        return std::make_unique<it_visual_ob_list>(children_);
    }

private:
    int kind_;
    std::list<CVisualOb*> children_;
};

// Copies the direct children, in iterator order, so that tests can count and index them. It goes
// one level down only, and the pointers stay the tree's: they dangle once the tree is deleted.
std::vector<CVisualOb*> Children(CVisualOb* visual)
{
    std::vector<CVisualOb*> out;
    auto it = visual->NewChildIterator();
    for (it->First(); !it->IsDone(); it->Next()) out.push_back(it->Current());
    return out;
}

// A panel object with GUI pins of its own (made by the binding).
class PinHolder final : public HasGuiPins {};

struct Fixture : ::testing::Test {
    void SetUp() override
    {
        vn::testkit::RegisterTestModuleTypes();
        InstallContainerPanelBuilder();
    }
    // A new fixture is made for each test, so each starts with its own project. Within one test
    // the modules added in a loop pile up in the same root container.
    ProjectBuilder b;
};

using ContainerPanel = Fixture;

TEST_F(ContainerPanel, ModulesShowByViewKindWithTitleOrPlaceholder)
{
    struct Case {
        const char16_t* type;
        const char16_t* show_title;  // null: leave the pin alone
        int kind;
        // Whether CreateVisuals adds a frame to the root at all; when false, the remaining
        // expectations are skipped.
        bool made;
        bool caption;    // a title strip (else the placeholder, when titled)
        bool structure;  // the structure view's box
    };
    // The Slider rows vary the title pin and the view kind. The third leaves the pin alone and
    // still expects a caption. The Test Osc rows expect no visual, neither in the panel view nor
    // for kind 512.
    const Case cases[] = {
        {u"Slider", u"1", CVisualOb::kPanelView, true, true, false},
        {u"Slider", u"0", CVisualOb::kPanelView, true, false, false},
        {u"Slider", nullptr, kStructureView, true, true, true},
        {u"Test Osc", nullptr, CVisualOb::kPanelView, false, false, false},
        {u"Test Osc", nullptr, 512, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << CString(c.type).ToUtf8() << " kind " << c.kind);
        CUG* module = b.AddModule(b.Root(), CString(c.type), CString(u"Volume"));
        ASSERT_NE(module, nullptr);
        // The default has to be set before CreateVisuals, because the finished tree is examined
        // and not updated afterwards.
        if (c.show_title) PinNamed(module, CString(u"Show Title On Panel"))->SetDefault(CString(c.show_title));
        KindRoot root(c.kind);
        GuiPinOwnerMap owners;
        module->CreateVisuals(&root, &owners);
        const std::vector<CVisualOb*> made = Children(&root);
        // This stops the test before made[0] is read from an empty vector.
        ASSERT_EQ(made.size(), c.made ? 1u : 0u);
        if (!c.made) continue;
        CVisualOb* frame = made[0];
        EXPECT_EQ(frame->GetUG(), module);
        // Exactly one of the two frame types is expected: Ctl_Wnd for the structure view,
        // control_frame_grab for the panel.
        EXPECT_EQ(dynamic_cast<Ctl_Wnd*>(frame) != nullptr, c.structure);
        EXPECT_EQ(dynamic_cast<control_frame_grab*>(frame) != nullptr, !c.structure);
        const std::vector<CVisualOb*> inside = Children(frame);
        // Either kind of frame holds one child, the stack, and the title or placeholder is the
        // stack's first row.
        ASSERT_EQ(inside.size(), 1u);
        auto* stack = dynamic_cast<CGroupStack*>(inside[0]);
        ASSERT_NE(stack, nullptr);
        const std::vector<CVisualOb*> rows = Children(stack);
        ASSERT_FALSE(rows.empty());
        auto* title = dynamic_cast<CUGWndTitle*>(rows[0]);
        EXPECT_EQ(title != nullptr, c.caption);
        // This cast must succeed for captioned rows too, so a CUGWndTitle has to be a CMyTextLabel
        // as well. What tells a caption from a placeholder is the title cast above, along with the
        // text.
        auto* label = dynamic_cast<CMyTextLabel*>(rows[0]);
        ASSERT_NE(label, nullptr);
        // With the pin at "1" the row reads "Volume", the module's title; with "0" it reads the
        // builder's placeholder text.
        EXPECT_EQ(label->GetText(), CString(c.caption ? u"Volume" : ContainerPanelBuilder::kTitlePlaceholder));
        // In the panel the strip lets the press through to the frame's face.
        EXPECT_EQ(label->TestFlag(VOF_NO_HIT), c.kind == CVisualOb::kPanelView);
    }
}

// Peels the panel from the outside in: the automation decorator, then the scroll decorator unless
// the flag forbids it, then the view. Both passes build a panel for the same container.
TEST_F(ContainerPanel, PanelViewSitsInTheDecoratorsWithTheScrollWrapperUnlessTheHostRefusesIt)
{
    CContainer* sub = b.AddContainer(b.Root(), CString(u"Sub"));
    b.AddModule(sub, CString(u"Slider"), CString(u"Level"));
    for (const bool unscrolled : {false, true}) {
        SCOPED_TRACE(unscrolled ? "no scroll decorator" : "scrolled");
        PanelWindow host(300, 200);
        // The flag must be on the host before CreatePanelView, which decides on the wrapper while
        // it builds.
        host.SetFlag(VOF_NO_SCROLL_DECORATOR, unscrolled);
        sub->CreatePanelView(&host);
        const std::vector<CVisualOb*> top = Children(&host);
        ASSERT_EQ(top.size(), 1u);
        auto* decorator = dynamic_cast<PatchAutomationDecorator_ui*>(top[0]);
        ASSERT_NE(decorator, nullptr);
        CVisualOb* content = decorator->GetContent();
        if (!unscrolled) {
            auto* scroll = dynamic_cast<ScrollDecorator*>(content);
            ASSERT_NE(scroll, nullptr);
            // From here both passes continue alike, with content pointing at what should be the
            // view.
            content = scroll->GetContent();
        }
        auto* view = dynamic_cast<CMyView*>(content);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->GetContainer(), sub);
        // The view holds just the frame of the one Slider inside the sub-container, recognised by
        // its title.
        ASSERT_EQ(Children(view).size(), 1u);
        EXPECT_EQ(Children(view)[0]->GetUG()->GetTitle(), CString(u"Level"));
        // The panel is taken down while its host is still whole; the next pass makes a new host.
        host.DeleteOwnedChildren();
    }
}

// Follows one pin through three states: off, where the container has no visual in its parent's
// panel; on, where a group appears; and switched at run time, where the group stays but its
// contents are moved out of sight and back.
TEST_F(ContainerPanel, ControlsOnParentShowsTheGroupAndSwitchingItOffMovesTheChildrenAway)
{
    CContainer* sub = b.AddContainer(b.Root(), CString(u"Sub"));
    b.AddModule(sub, CString(u"Slider"), CString(u"Level"));
    // The pin is looked up by id among the UI pins, not by its name. The assertion after the loop
    // guards the SetDefault call below.
    IPlug* on_parent = nullptr;
    for (IPlug* pin : sub->Plugs())
        if (pin->IsUiCommunication() && pin->GetPlugId() == control_group_auto_size::PN_CONTROLS_ON_PARENT)
            on_parent = pin;
    ASSERT_NE(on_parent, nullptr);

    // Off and unwired: no frame, no group.
    {
        KindRoot root(CVisualOb::kPanelView);
        GuiPinOwnerMap owners;
        sub->CreateVisuals(&root, &owners);
        EXPECT_TRUE(Children(&root).empty());
    }

    // Set on the document's pin before the parent's panel is built, so that the group is created
    // already shown.
    on_parent->SetDefault(CString(u"1"));
    PanelWindow host(400, 300);
    // Without the scroll wrapper the decorator's content is the view itself, which keeps the
    // search below short.
    host.SetFlag(VOF_NO_SCROLL_DECORATOR, true);
    b.Root()->CreatePanelView(&host);
    auto* decorator = dynamic_cast<PatchAutomationDecorator_ui*>(Children(&host).at(0));
    ASSERT_NE(decorator, nullptr);
    CVisualOb* view = decorator->GetContent();
    control_group_auto_size* group = nullptr;
    // The group is looked for directly in a frame and one level deeper, so the search works
    // whether or not a stack lies between frame and group.
    for (CVisualOb* child : Children(view)) {
        if (!dynamic_cast<control_frame_grab*>(child)) continue;
        for (CVisualOb* inner : Children(child)) {
            if (auto* found = dynamic_cast<control_group_auto_size*>(inner)) group = found;
            for (CVisualOb* deeper : Children(inner))
                if (auto* found = dynamic_cast<control_group_auto_size*>(deeper)) group = found;
        }
    }
    ASSERT_NE(group, nullptr);
    // A window-backed face in the group shows where the group leaves it.
    auto* face = new vn::testkit::WindowBox(vn::gdi::RGB(10, 20, 30));
    face->SetRect(CRect(20, 20, 60, 40));
    group->AddOwnedChild(face);
    // The face gets its window handle when the children are opened, so this must come before its
    // position is measured.
    host.OpenChildren();
    ASSERT_TRUE(group->IsShown());
    // Takes the window's top left corner from screen to host coordinates. The comparisons below
    // thus don't depend on where the host lies on the screen.
    auto window_origin = [&] {
        CRect r;
        vn::wnd::GetWindowRect(face->GetHwnd(), &r);
        CPoint origin = r.TopLeft();
        vn::wnd::ScreenToClient(host.Root(), &origin);
        return origin;
    };
    ASSERT_NE(face->GetHwnd(), nullptr);
    const CPoint shown = window_origin();

    // This is the panel object's own pin, not the document's plug used above; writing to it is
    // what switches the live group.
    IGuiPin* pin = group->GetPin(control_group_auto_size::PN_CONTROLS_ON_PARENT);
    ASSERT_NE(pin, nullptr);
    pin->SetValueText(CString(u"0"));
    EXPECT_FALSE(group->IsShown());
    const CPoint away = window_origin();
    // Hiding shifts the face by the same offset on both axes, so a face at (x, y) ends at (x +
    // kHiddenOffset, y + kHiddenOffset).
    EXPECT_EQ(away.x - shown.x, control_group_auto_size::kHiddenOffset);
    EXPECT_EQ(away.y - shown.y, control_group_auto_size::kHiddenOffset);

    pin->SetValueText(CString(u"1"));
    EXPECT_TRUE(group->IsShown());
    const CPoint back = window_origin();
    // The way back must undo the offset exactly; a shift that added up would show here after one
    // off and on.
    EXPECT_EQ(back.x, shown.x);
    EXPECT_EQ(back.y, shown.y);
    // The windows are closed first and the objects behind them deleted afterwards.
    host.CloseChildren();
    host.DeleteOwnedChildren();
}

TEST_F(ContainerPanel, BindingGivesAnUnwiredPinItsSettingAndEntersTheOwner)
{
    CUG* in = b.AddModule(b.Root(), CString(u"Test Gui Float In"), CString(u"In"));
    CUG* wired = b.AddModule(b.Root(), CString(u"Test Gui Float In"), CString(u"Wired"));
    CUG* source = b.AddModule(b.Root(), CString(u"Test Gui Float Out"), CString(u"Source"));
    ASSERT_TRUE(in && wired && source);
    PinNamed(in, CString(u"Gui In"))->SetDefault(CString(u"0.25"));
    PinNamed(wired, CString(u"Gui In"))->SetDefault(CString(u"0.75"));
    b.Connect(b.Root(), PinNamed(source, CString(u"Gui Value")), PinNamed(wired, CString(u"Gui In")));

    struct Case {
        CUG* module;
        float expected;  // what the owner's pin reads after binding
    };
    const Case cases[] = {{in, 0.25f}, {wired, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.module->GetTitle().ToUtf8());
        PinHolder owner;
        // A fresh map for each case, so a size of 1 proves that this one binding made the entry,
        // under the module's handle.
        GuiPinOwnerMap map;
        BindGuiPins(*c.module, owner, map, nullptr);
        ASSERT_EQ(map.size(), 1u);
        EXPECT_EQ(map.at(c.module->GetHandle()), &owner);
        const int id = PinNamed(c.module, CString(u"Gui In"))->GetPlugId();
        // The owner's pins are found by the plug id of the document pin, and the cast also checks
        // that the value type is float.
        auto* pin = dynamic_cast<GuiPinIn<float>*>(owner.GetPin(id));
        ASSERT_NE(pin, nullptr);
        EXPECT_FLOAT_EQ(pin->GetValue(), c.expected);
    }
}

// Binding only creates the pins on each owner; ConnectGuiPins then joins them along the document's
// wire. A value set on the source's output must arrive at the sink's input.
TEST_F(ContainerPanel, JoinedPinsFollowTheirSourceAcrossPanelObjects)
{
    CUG* source = b.AddModule(b.Root(), CString(u"Test Gui Float Out"), CString(u"Source"));
    CUG* sink = b.AddModule(b.Root(), CString(u"Test Gui Float In"), CString(u"Sink"));
    b.Connect(b.Root(), PinNamed(source, CString(u"Gui Value")), PinNamed(sink, CString(u"Gui In")));
    PinHolder from, to;
    GuiPinOwnerMap all;
    // Both owners go into one map, which is later passed for both map arguments of ConnectGuiPins.
    BindGuiPins(*source, from, all, nullptr);
    BindGuiPins(*sink, to, all, nullptr);
    GuiPinRelays relays;
    // With two modules in play, a handle that is not the source's is taken to be the sink's.
    auto find = [&](int handle) -> CUG* { return handle == source->GetHandle() ? source : sink; };
    ConnectGuiPins(find, all, all, relays);
    auto* out = dynamic_cast<GuiPinOut<float>*>(from.GetPin(PinNamed(source, CString(u"Gui Value"))->GetPlugId()));
    auto* in = dynamic_cast<GuiPinIn<float>*>(to.GetPin(PinNamed(sink, CString(u"Gui In"))->GetPlugId()));
    ASSERT_TRUE(out && in);
    out->SetValue(3.5f, nullptr);
    EXPECT_FLOAT_EQ(in->GetValue(), 3.5f);
}

}  // namespace
