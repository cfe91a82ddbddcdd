/*
 * Builds the visual objects for containers and their modules, both in the panel view and in the
 * structure view. A new view is wrapped in its decorators, then each module is asked to add its
 * own visuals, with one pin owner map handed along so that GUI pins can be joined across modules.
 * Frames and groups are attached to their parent before their contents are made, and pins are
 * bound only once the object concerned is in the tree. View kind and module type flags decide
 * whether a module gets a frame, a title or nothing.
 */
#include "gui/ContainerPanelBuilder.h"

#include "document/CContainer.h"
#include "document/CUG2.h"
#include "document/NotificationCodes.h"
#include "gui/CGroup.h"
#include "gui/CMyView.h"
#include "gui/CUGWndTitle.h"
#include "gui/Ctl_Wnd.h"
#include "gui/PanelGuiPins.h"
#include "gui/PatchAutomationDecorator_ui.h"
#include "gui/ScrollDecorator.h"
#include "gui/control_frame_grab.h"
#include "gui/control_group.h"
#include "parameters/CPatchManager.h"
#include "platform/mfc/CObList.h"
#include "registry/IPlug.h"
#include "registry/ModuleTypeFlags.h"
#include "registry/Module_Info.h"

namespace {

constexpr int kStructureView = 256;
constexpr std::uint32_t kTitleGroupFlags = VOF_PARENT_TOOLTIP | VOF_NO_HIT | VOF_OWNED;
constexpr std::uint32_t kCopiedFrameFlags = 0x2 | 0x20;
// The container's GUI pins.
constexpr int kControlsOnParentOut = control_group_auto_size::PN_CONTROLS_ON_PARENT_OUT;
// Consulted for the structure view; the two parent pins decide for the panel view.
constexpr int kControlsOnModule = control_group_auto_size::PN_CONTROLS_ON_MODULE;
constexpr int kControlsOnParentIn = control_group_auto_size::PN_CONTROLS_ON_PARENT;

// Has static storage because InstallContainerPanelBuilder hands out its address, which must stay
// valid after that call returns.
ContainerPanelBuilder g_builder;

// Returns the first UI pin with this id, passing over other pins that share the number. The result
// is null when there is none, which ReadsOn and IsWired both accept as "no".
IPlug* FindGuiPlug(CUG& module, int id)
{
    for (IPlug* pin : module.Plugs())
        if (pin && pin->IsUiCommunication() && pin->GetPlugId() == id) return pin;
    return nullptr;
}

// Only the exact text "1" counts as on; a missing pin counts as off.
bool ReadsOn(IPlug* pin)
{
    return pin && pin->GetValueText() == CString(u"1");
}

bool IsWired(IPlug* pin)
{
    return pin && !pin->GetWires().IsEmpty();
}

// A module without type information has no flags, so CreateModuleVisuals makes nothing for it.
int ModuleFlags(CUG& module)
{
    Module_Info* type = module.GetType();
    return type ? type->GetFlags() : 0;
}

// Makes the masked bits of one object equal to the other's and leaves the rest alone. With mask
// 0x22 and source flags 0x20, the first call clears 0x2 and the second sets 0x20.
void CopyFlags(CVisualOb& to, CVisualOb& from, std::uint32_t mask)
{
    to.SetFlag(mask & ~from.GetFlags(), false);
    to.SetFlag(mask & from.GetFlags(), true);
}

// Every module of the container makes its visuals in the view.
void ChildVisuals(CContainer& container, CVisualOb& view, GuiPinOwnerMap& owners)
{
    // GetNextModule moves pos on while returning the current module, so the step is done before
    // that module makes its visuals. Null entries are skipped.
    for (POSITION pos = container.GetFirstModulePosition(); pos;)
        if (CUG* child = container.GetNextModule(pos)) child->CreateVisuals(&view, &owners);
}

// Whether the module's panel shows a title strip, and whether it gets a
// title row at all.
struct TitleWish {
    // A row can be reserved without showing the title, but a title is never shown without a row.
    bool area = false;
    bool shown = false;
};

// A module with the named pin keeps its row whatever the pin says: a value of "0" gives {true,
// false}, and a placeholder fills the row. Without the pin, the module's own setting decides both,
// so {false, false} leaves the row out.
TitleWish PanelTitle(CUG& module)
{
    if (IPlug* pin = module.FindPlugByName(CString(u"Show Title On Panel"))) return {true, ReadsOn(pin)};
    const bool shown = module.ShowTitleOnPanel();
    return {shown, shown};
}

}  // namespace

void InstallContainerPanelBuilder()
{
    SetPanelBuilder(&g_builder);
}

// A wire counts as a request for controls whatever value the pin holds, so a panel pin reading "0"
// still gives true when wired. For the outgoing pin only the wire matters. Other view kinds get
// false.
bool ContainerShowsControls(CContainer& container, int view_kind)
{
    if (view_kind == CVisualOb::kPanelView) {
        IPlug* in = FindGuiPlug(container, kControlsOnParentIn);
        return ReadsOn(in) || IsWired(in) || IsWired(FindGuiPlug(container, kControlsOnParentOut));
    }
    if (view_kind == kStructureView) {
        IPlug* on_module = FindGuiPlug(container, kControlsOnModule);
        return ReadsOn(on_module) || IsWired(on_module);
    }
    return false;
}

void ContainerPanelBuilder::CreatePanelView(CContainer& container, CVisualOb& host)
{
    auto* decorator = new PatchAutomationDecorator_ui(container.GetPatchManager());
    decorator->SetFlag(VOF_OWNED, true);
    host.AddOwnedChild(decorator);
    auto* view = new CMyView(&container);
    if (host.TestFlag(VOF_NO_SCROLL_DECORATOR)) {
        // The resulting chain is host, decorator, view, with a ScrollDecorator between the last
        // two unless the host opts out.
        decorator->AddOwnedChild(view);
    } else {
        auto* scroll = new ScrollDecorator;
        scroll->AddOwnedChild(view);
        // Takes the scroll position the container keeps for this kind of view, so the new view
        // opens there.
        const DocPoint at = container.GetViewScroll(host.GetViewMask());
        scroll->SetScrollPosition(at.x, at.y);
        decorator->AddOwnedChild(scroll);
    }
    // A new view starts with an empty map, so its pins are not mixed with those of another view.
    // The join comes last, after every child has had the map.
    GuiPinOwnerMap fresh;
    ChildVisuals(container, *view, fresh);
    JoinGuiPins(*view, container, fresh);
}

void ContainerPanelBuilder::CreateContainerPanelObject(CContainer& container, CVisualOb& parent, GuiPinOwnerMap& owners)
{
    const int kind = parent.GetViewMask();
    if (ContainerShowsControls(container, kind)) {
        const DocPoint at = container.GetPanelGroupPosition();
        auto* group = new control_group_auto_size(&container, CPoint(at.x, at.y), container.GetControlsOnParent());
        group->SetFlag(VOF_CENTER_X, true);
        CVisualOb* outer = group;
        // Without a patch manager the group goes straight into the parent; with one, the decorator
        // takes its place there and holds the group.
        if (CPatchManager* manager = container.GetPatchManager()) {
            auto* decorator = new PatchAutomationDecorator_ui(manager);
            decorator->SetFlag(VOF_OWNED, true);
            decorator->AddOwnedChild(group);
            outer = decorator;
        }
        parent.AddOwnedChild(outer);
        // The group already has its parents above it here, so the search for a patch automator
        // starts from a complete chain. The children then receive the caller's map, not a fresh
        // one, which keeps their pins in the enclosing view's set.
        BindGuiPins(container, *group, owners, FindPatchAutomator(group));
        ChildVisuals(container, *group, owners);
    }
    // Sent even when no controls are shown. The receiver gets the address of a local, valid only
    // during the call.
    bool hide_spare = container.IsHideSpare();
    container.Notify(NOTIFY_SPARE_HIDDEN, &hide_spare);
}

void ContainerPanelBuilder::CreateContainerVisuals(CContainer& container, CVisualOb& parent, GuiPinOwnerMap& owners)
{
    // Outside the panel view a container is treated like any other module. In the panel view it
    // gets a frame without a title, and only when its controls are shown.
    if (parent.GetViewMask() != CVisualOb::kPanelView) {
        CreateModuleVisuals(container, parent, owners);
        return;
    }
    if (!ContainerShowsControls(container, CVisualOb::kPanelView)) return;
    const DocRect r = container.GetRect(CVisualOb::kPanelView);
    auto* frame = new control_frame_grab(&container, CRect(r.left, r.top, r.right, r.bottom));
    parent.AddOwnedChild(frame);
    container.CreatePanelObject(frame, &owners);
    frame->SetSelected(container.IsSelected());
}

void ContainerPanelBuilder::CreateModuleVisuals(CUG& module, CVisualOb& parent, GuiPinOwnerMap& owners)
{
    const int kind = parent.GetViewMask();
    const int flags = ModuleFlags(module);
    const bool panel = kind == CVisualOb::kPanelView;
    // Each view kind has its own flag: one that allows the panel does not allow the structure
    // view, and the reverse. Any other kind of view ends here.
    if (!(panel && (flags & MI_PANEL_GUI)) && !(kind == kStructureView && (flags & MI_STRUCTURE_VIEW))) return;
    // These modules draw straight into the parent, so they get no frame, title or selection mark.
    if (panel && (flags & (MI_NO_GRAPHICS | MI_NO_PANEL_FRAME))) {
        module.CreatePanelObject(&parent, &owners);
        return;
    }
    TitleWish title{true, true};
    CVisualOb* frame = nullptr;
    const DocRect r = module.GetRect(kind);
    const CRect rect(r.left, r.top, r.right, r.bottom);
    if (panel) {
        title = PanelTitle(module);
        frame = new control_frame_grab(&module, rect);
    } else {
        frame = new Ctl_Wnd(&module, rect);
    }
    parent.AddOwnedChild(frame);
    CVisualOb* group = nullptr;
    if (title.area) {
        auto* stack = new CGroupStack;
        stack->SetSpacing(0, 0);
        stack->SetFlag(kTitleGroupFlags, true);
        frame->AddOwnedChild(stack);
        group = stack;
        CMyTextLabel* strip = nullptr;
        // The structure view always gets the real caption. On a panel that hides its title, a
        // plain label with placeholder text keeps the row instead.
        if (!panel || title.shown) {
            auto* caption = new CUGWndTitle(&module);
            caption->SetIconState(module.IsDisabled());
            caption->SetText(module.GetTitle());
            caption->SetFontStyle(CString(panel ? u"control_label" : u"module_title"));
            strip = caption;
        } else {
            strip = new CMyTextLabel(CString(kTitlePlaceholder), CRect(), false);
        }
        strip->SetFlag(VOF_OWNED, true);
        if (panel) {
            strip->SetTransparent(true);
            strip->SetCentered(true);
            strip->SetFlag(VOF_NO_HIT, true);
        }
        stack->AddOwnedChild(strip);
    }
    // The strip was added first, so the panel object follows it in the stack.
    module.CreatePanelObject(group ? group : frame, &owners);
    // CreateGuiModulePanelObject copies these flags to its direct parent, which is the stack when
    // there is a title. This passes them one level further, to the frame; without a stack they
    // reach the frame directly.
    if (group) CopyFlags(*frame, *group, kCopiedFrameFlags);
    frame->SetSelected(module.IsSelected());
}

void ContainerPanelBuilder::CreateGuiModulePanelObject(CUG2& module, CVisualOb& parent, GuiPinOwnerMap& owners)
{
    Module_Info* type = module.GetType();
    CObject* made = type ? type->CreateGuiObject() : nullptr;
    auto* object = dynamic_cast<CVisualOb*>(made);
    // Covers both a failed creation and an object that is not a visual; the latter is owned here
    // and must be deleted. Past this point type cannot be null.
    if (!object) {
        delete made;
        return;
    }
    object->SetFlag(VOF_OWNED, true);
    const int flags = type->GetFlags();
    if ((flags & MI_NO_PANEL_FRAME) && parent.GetViewMask() == CVisualOb::kPanelView) {
        // The face stands beside the view, in a group that takes the view's place.
        CVisualOb* view = parent.FindViewBase();
        CVisualOb* outer = view;
        // When the view is scrolled, its decorator is moved along with it, so the face stays
        // outside the scrolling area.
        if (outer && dynamic_cast<ScrollDecorator*>(outer->GetParent())) outer = outer->GetParent();
        CVisualOb* holder = outer ? outer->GetParent() : nullptr;
        if (holder) {
            // The view leaves its holder before joining the new group, which then goes into the
            // holder. Holder > ScrollDecorator > view becomes holder > CGroup, with the face at 0,
            // 0 and the ScrollDecorator at 0, 1.
            holder->RemoveChild(outer);
            auto* side = new CGroup;
            side->SetSpacing(0, 0);
            side->SetFlag(VOF_FIT_CHILD | VOF_OWNED, true);
            side->AddItem(object, 0, 0);
            side->AddItem(outer, 0, 1);
            holder->AddOwnedChild(side);
        } else {
            // With no view above, or a view without a holder, there is nothing to rearrange and
            // the face becomes an ordinary child.
            parent.AddOwnedChild(object);
        }
    } else {
        parent.AddOwnedChild(object);
        if (!(flags & MI_NO_GRAPHICS)) CopyFlags(parent, *object, kCopiedFrameFlags);
    }
    if (auto* pins = dynamic_cast<HasGuiPins*>(object)) BindGuiPins(module, *pins, owners, FindPatchAutomator(&parent));
    // Comes last, so that the object is in the tree with its pins bound when it learns its module.
    object->SetUG(&module);
}
