/*
 * Implements the tree that panel objects live in. Children are reached through the iterator from
 * NewChildIterator, so a derived class picks its own storage by overriding that method, and loops
 * that may change the list walk a snapshot from Children instead. Skin, host window and view kind
 * are asked up the parent chain, while opening, closing and painting run down it. Focus, capture,
 * key listener and menu target are process-wide pointers, which the destructor clears when they
 * point at the dying object. DeleteChild is the full way out: close, delete owned children,
 * unlink, delete.
 */
#include "gui/CVisualOb.h"

#include <algorithm>
#include <vector>

#include "document/CUG.h"
#include "document/CVarnolaDocBase.h"
#include "document/EnumList.h"
#include "gui/CVarnolaViewBase.h"
#include "gui/CWndOb.h"
#include "gui/ContextMenuBuilder.h"
#include "gui/GuiState.h"
#include "platform/gdi/CDC.h"
#include "platform/text/TextFormat.h"
#include "platform/wnd/CMenu.h"
#include "platform/wnd/CWnd.h"
#include "platform/wnd/Input.h"

namespace {

// Notifications that restack a module's visuals (data: the module).
constexpr int kNotifyToFront = 51;
constexpr int kNotifyToBack = 55;

// Menu commands that a module's visual passes up to its view rather than
// to the module.
constexpr bool IsViewCommand(int id)
{
    // Both ends belong to each range. The ids of ShowEnumPopupMenu start at 34928, so its entries
    // 1 to 200 lie below the first range and count as module commands.
    return (id >= 35128 && id <= 35177) || (id >= 35300 && id <= 38300);
}

constexpr int kTab = 9;
constexpr int kEnter = 13;

// Rounds down to a multiple of the grid (towards minus infinity).
int Snap(int value, int grid)
{
    // Integer division truncates towards zero, so negative values are first pushed down by grid -
    // 1: with a grid of 8, -3 gives -10 / 8 = -1 and so -8, while 11 gives 8. The grid must be at
    // least 1.
    const int steps = value < 0 ? (value - (grid - 1)) / grid : value / grid;
    return steps * grid;
}

std::vector<CVisualOb*> Children(CVisualOb& parent)
{
    // A copy of the list, topmost first, so that callers can restack or remove children without
    // upsetting a live iterator. The pointers are not owned.
    std::vector<CVisualOb*> out;
    auto it = parent.NewChildIterator();
    for (it->First(); !it->IsDone(); it->Next()) out.push_back(it->Current());
    return out;
}

}  // namespace

CVisualOb::CVisualOb(CUG* owner) : owner_(owner)
{
    Listen(owner_);
}

CVisualOb::~CVisualOb()
{
    Unlisten(owner_);
    ForgetContextMenuTarget(this);
    // A parent that still lists this object would walk a dead pointer.
    if (parent_) parent_->RemoveChild(this);
    // Cleared directly, since the derived part is already gone and its OnKillFocus could no longer
    // run.
    if (FocusVisual == this) FocusVisual = nullptr;
    if (KeyListenerVisual == this) KeyListenerVisual = nullptr;
    if (CaptureVisual == this) CaptureVisual = nullptr;
    if (MenuTargetVisual == this) MenuTargetVisual = nullptr;
}

void CVisualOb::Listen(CUG* module)
{
    if (module) module->AddListener(this);
}

void CVisualOb::Unlisten(CUG* module)
{
    if (module) module->RemoveListener(this);
}

void CVisualOb::OnNotify(Notifier* sender, int code, void* data)
{
    switch (code) {
    case NOTIFY_GONE:
        if (sender == nullptr) return;
        sender->RemoveListener(this);
        if (owner_ && sender == static_cast<Notifier*>(owner_)) {
            // Cleared before the deletion, so the destructor does not unlisten from a module that
            // is going away. After DeleteChild no member may be touched, hence the plain return.
            owner_ = nullptr;
            if (parent_) parent_->DeleteChild(this);  // this object is gone now
        }
        return;
    case NOTIFY_PICKED:
        SetSelected(data != nullptr);
        return;
    case kNotifyToFront:
    case kNotifyToBack:
        RestackModuleChildren(static_cast<CUG*>(data), code == kNotifyToFront);
        return;
    default:
        return;
    }
}

void CVisualOb::RestackModuleChildren(CUG* module, bool to_front)
{
    std::vector<CVisualOb*> chosen;
    for (CVisualOb* child : Children(*this))
        if (child->IsOpen() && child->GetUG() == module) chosen.push_back(child);
    // The lowest first, so that bringing each to the front keeps their order.
    for (auto it = chosen.rbegin(); it != chosen.rend(); ++it) {
        if (to_front)
            (*it)->BringToFront();
        else
            (*it)->SendToBack();
    }
}

CString CVisualOb::GetToolTipText()
{
    if (TestFlag(VOF_PARENT_TOOLTIP) && parent_) return parent_->GetToolTipText();
    return CString();
}

SkinInfo* CVisualOb::GetSkin()
{
    return parent_ ? parent_->GetSkin() : nullptr;
}

std::unique_ptr<VisualIterator> CVisualOb::NewChildIterator()
{
    return std::make_unique<it_visual_ob_list_empty>();
}

CWnd* CVisualOb::GetHostWnd()
{
    return parent_ ? parent_->GetHostWnd() : nullptr;
}

void CVisualOb::OnKeyDown(int key, int repeat, int flags)
{
    ForwardKeyDown(key, repeat, flags);
}

void CVisualOb::OnKeyUp(int key, int repeat, int flags)
{
    ForwardKeyUp(key, repeat, flags);
}

void CVisualOb::OnChar(int, int, int) {}

CPoint CVisualOb::LocalToScreen(int x, int y)
{
    // Each level adds its own position and takes off its scroll offset. Without scrolling, the
    // origin of a child at (10, 20) in a root at (100, 50) becomes (10, 20), then (110, 70).
    CPoint point(x + rect_.left, y + rect_.top);
    point -= GetScrollOffset();
    return parent_ ? parent_->LocalToScreen(point.x, point.y) : point;
}

void CVisualOb::SetCapture()
{
    if (parent_) parent_->SetCapture();
    // The base version in each ancestor writes CaptureVisual too, so this assignment must come
    // last for the innermost object to keep the capture.
    CaptureVisual = this;
}

void CVisualOb::OnKillFocus()
{
    FocusVisual = nullptr;
}

void CVisualOb::KeepChildInside(CVisualOb* child)
{
    if (!child) return;
    const CRect c = GetClientRect();
    const CRect r = child->GetRect();
    // The first term pushes right a child lost on the left, the second pushes left one lost on the
    // right. In a client 100 wide, a child starting at 97 gives 97 - 100 + 8 = 5, so it moves by
    // -5 to 92 and 8 pixels stay visible.
    const int dx = std::max(0, c.left - r.right + kKeepInside) - std::max(0, r.left - c.right + kKeepInside);
    const int dy = std::max(0, c.top - r.bottom + kKeepInside) - std::max(0, r.top - c.bottom + kKeepInside);
    if (dx != 0 || dy != 0) child->MoveBy(CPoint(dx, dy));
}

CVisualOb* CVisualOb::HitTest(int x, int y, bool& found)
{
    // Children lie in content coordinates, so the scroll offset is added for them, while the
    // object's own test below uses the unscrolled point.
    const CPoint content = CPoint(x, y) + GetScrollOffset();
    auto it = NewChildIterator();
    for (it->First(); !it->IsDone(); it->Next()) {
        CVisualOb* child = it->Current();
        const CRect r = child->GetRect();
        if (!r.PtInRect(content)) continue;
        // A child that declines the hit does not end the search: lower children, then this object,
        // get their turn. found is only ever set to true, so the caller must start it at false.
        if (CVisualOb* hit = child->HitTest(content.x - r.left, content.y - r.top, found)) return hit;
    }
    // VOF_NO_HIT makes only the object itself transparent to the mouse; its children can still be
    // hit.
    if (HitTestLocal(CPoint(x, y)) && !TestFlag(VOF_NO_HIT)) {
        found = true;
        return this;
    }
    return nullptr;
}

int CVisualOb::GetViewMask()
{
    return parent_ ? parent_->GetViewMask() : 0;
}

void CVisualOb::DragMoveBy(CPoint delta)
{
    // At least 1, because Snap divides by it.
    const int grid = std::max(1, parent_ ? parent_->GetGridSize() : 1);
    const CRect r = GetRect();
    // Horizontally the centre is snapped, vertically the top edge. With a grid of 8, a child from
    // 10 to 30 dragged by 5 has its centre go from 20 to Snap(25) = 24, so it moves by 4.
    const int centre = (r.left + r.right) / 2;
    const int dx = Snap(centre + delta.x, grid) - centre;
    const int dy = Snap(r.top + delta.y, grid) - r.top;
    if (dx != 0 || dy != 0) MoveBy(CPoint(dx, dy));
}

void CVisualOb::DropAt(int x, int y)
{
    KeepSelectedChildrenInside();
    for (CVisualOb* child : Children(*this)) {
        // Selected children are the ones being dragged, so they cannot be the target. Only the
        // topmost other child under the point receives the drop.
        if (child->IsSelected() || !child->GetRect().PtInRect(CPoint(x, y))) continue;
        child->OnDropReceived(this);
        return;
    }
}

void CVisualOb::ActivateChild(CVisualOb* child, bool want_focus)
{
    if (want_focus && child && child->CanTakeFocus()) {
        child->SetFocus();
        // The innermost object able to take the focus gets it. The call still climbs so that each
        // ancestor can react, but without the wish for focus; if nobody took it, the root does.
        want_focus = false;
    }
    if (parent_)
        parent_->ActivateChild(this, want_focus);
    else if (want_focus)
        SetFocus();
}

void CVisualOb::OnChildButtonUp(CVisualOb*)
{
    if (parent_) parent_->OnChildButtonUp(this);
}

void CVisualOb::BringToFront()
{
    if (parent_) parent_->MoveChildToFront(this);
    OnZOrderTop();
}

void CVisualOb::SendToBack()
{
    if (parent_) parent_->MoveChildToBack(this);
    OnZOrderBottom();
}

void CVisualOb::OnZOrderTop()
{
    for (CVisualOb* child : Children(*this)) child->OnZOrderTop();
}

void CVisualOb::OnZOrderBottom()
{
    for (CVisualOb* child : Children(*this)) child->OnZOrderBottom();
}

void CVisualOb::SetFocus()
{
    if (FocusVisual == this) return;
    // The old holder is told first: the base OnKillFocus sets FocusVisual to null, which would
    // wipe out the new holder if the order were reversed.
    if (FocusVisual) FocusVisual->OnKillFocus();
    FocusVisual = this;
}

void CVisualOb::SetUG(CUG* module)
{
    if (module == owner_) return;
    Unlisten(owner_);
    owner_ = module;
    Listen(owner_);
}

void CVisualOb::SetSelected(bool selected)
{
    if (selected == IsSelected()) return;
    // The flag changes before the module is told, so a NOTIFY_PICKED that comes back during that
    // call finds nothing to change and stops at the test above.
    SetFlag(VOF_PICKED, selected);
    if (owner_) owner_->SetSelected(selected, false);
}

void CVisualOb::AddContextMenuItems(IContextMenuBuilder* builder, int x, int y)
{
    if (parent_) parent_->AddContextMenuItems(builder, x, y);
}

void CVisualOb::OnContextMenuCommand(int id, int x, int y)
{
    // A visual without a module passes every id upwards, and one with a module only the view's
    // own. The point is converted at each step, as handlers expect their own coordinates.
    if (owner_ && !IsViewCommand(id)) {
        owner_->OnMenuCommand(GetViewMask(), id);
        return;
    }
    if (!parent_) return;
    CPoint point(x, y);
    MapPointTo(parent_, point);
    parent_->OnContextMenuCommand(id, point.x, point.y);
}

void CVisualOb::OnMoved(CPoint delta)
{
    for (CVisualOb* child : Children(*this)) child->OnMoved(delta);
}

void CVisualOb::Close()
{
    if (!IsOpen()) return;
    // Children close while this object still counts as open; Open works the other way round and
    // sets the flag first.
    CloseChildren();
    SetFlag(VOF_OPEN, false);
}

void CVisualOb::Open()
{
    SetFlag(VOF_OPEN, true);
    OpenChildren();
}

void CVisualOb::SetRect(const CRect& rect)
{
    // An unchanged rectangle stops here, which also ends the climb of size changes through
    // ancestors with VOF_FIT_CHILD.
    if (rect == rect_) return;
    rect_ = rect;
    if (parent_) parent_->OnChildRectChanged(this);
}

bool CVisualOb::HitTestLocal(CPoint point)
{
    return GetClientRect().PtInRect(point);
}

CSize CVisualOb::Measure(int available_width, int available_height)
{
    auto it = NewChildIterator();
    for (it->Last(); !it->IsDone(); it->Prev()) it->Current()->Measure(available_width, available_height);
    measured_ = CSize();
    return measured_;
}

void CVisualOb::AddChild(CVisualOb* child)
{
    if (!child) return;
    const int rank = child->GetZOrder();
    auto it = NewChildIterator();
    child->SetParent(this);
    for (it->First(); !it->IsDone(); it->Next()) {
        // Only a strictly lower rank stops the search, so a newcomer goes beneath its equals:
        // adding rank 100 to 200, 100, 50 gives 200, 100, new, 50.
        if (it->Current()->GetZOrder() < rank) {
            it->InsertBefore(child);
            return;
        }
    }
    it->InsertAtTail(child);
}

void CVisualOb::RemoveChild(CVisualOb* child)
{
    if (!child) return;
    auto it = NewChildIterator();
    // A child that is not in the list keeps its parent link.
    if (!it->Find(child)) return;
    it->RemoveCurrent();
    child->SetParent(nullptr);
}

void CVisualOb::OnChildRectChanged(CVisualOb* child)
{
    if (!TestFlag(VOF_FIT_CHILD) || !child) return;
    const CRect r = GetRect();
    const CSize size = child->GetRect().Size();
    // Only the child's size counts; this object's top-left corner stays where it is.
    SetRect(CRect(r.left, r.top, r.left + size.cx, r.top + size.cy));
}

void CVisualOb::AddOwnedChild(CVisualOb* child)
{
    if (!child) return;
    child->SetFlag(VOF_OWNED, true);
    AddChild(child);
}

void CVisualOb::DeleteChild(CVisualOb* child)
{
    if (!child) return;
    // The child closes while it can still reach its parent. It is unlinked before the delete, so
    // its destructor finds no parent and does not search the list again.
    child->Close();
    child->DeleteOwnedChildren();
    RemoveChild(child);
    delete child;
}

void CVisualOb::DeleteOwnedChildren()
{
    for (CVisualOb* child : Children(*this)) {
        if (!child->TestFlag(VOF_OWNED)) continue;
        // An earlier deletion may have taken it along.
        auto it = NewChildIterator();
        if (it->Find(child)) DeleteChild(child);
    }
}

void CVisualOb::OrphanChildren()
{
    // The link is cut without touching the list, which is about to go. Otherwise a surviving
    // child's destructor would call RemoveChild on a dead parent.
    for (CVisualOb* child : Children(*this)) child->parent_ = nullptr;
}

void CVisualOb::OpenChildren()
{
    for (CVisualOb* child : Children(*this))
        if (!child->IsOpen()) child->Open();
}

void CVisualOb::CloseChildren()
{
    for (CVisualOb* child : Children(*this)) child->Close();
}

bool CVisualOb::SetFlag(std::uint32_t mask, bool on)
{
    const std::uint32_t before = flags_;
    flags_ = on ? (flags_ | mask) : (flags_ & ~mask);
    return before == flags_;
}

void CVisualOb::MoveBy(CPoint delta)
{
    CRect r = GetRect();
    r.OffsetRect(delta);
    SetRect(r);
}

void CVisualOb::MoveChildToFront(CVisualOb* child)
{
    auto it = NewChildIterator();
    if (!child || !it->Find(child)) return;
    it->RemoveCurrent();
    const int rank = child->GetZOrder();
    for (it->First(); !it->IsDone(); it->Next()) {
        // Equal ranks stop the search here, unlike in AddChild, so the child lands above its
        // equals but stays below higher ranks. Its parent link is kept, as it is only out of the
        // list for a moment.
        if (it->Current()->GetZOrder() <= rank) {
            it->InsertBefore(child);
            return;
        }
    }
    it->InsertAtTail(child);
}

void CVisualOb::MoveChildToBack(CVisualOb* child)
{
    auto it = NewChildIterator();
    if (!child || !it->Find(child)) return;
    it->RemoveCurrent();
    const int rank = child->GetZOrder();
    for (it->Last(); !it->IsDone(); it->Prev()) {
        // The mirror image, searched from the bottom: in ranks 200, 100a, 100b, 50, sending 100a
        // back puts it after 100b and still above 50.
        if (it->Current()->GetZOrder() >= rank) {
            it->InsertAfter(child);
            return;
        }
    }
    it->InsertAtHead(child);
}

void CVisualOb::KeepSelectedChildrenInside()
{
    for (CVisualOb* child : Children(*this))
        if (child->IsSelected()) KeepChildInside(child);
}

void CVisualOb::DragSelectedChildren(CPoint delta)
{
    for (CVisualOb* child : Children(*this))
        if (child->IsSelected() && child->TestFlag(VOF_MOVABLE)) child->DragMoveBy(delta);
    // The owning module reports the change; a container without one finds the document through the
    // nearest ancestor that has a module.
    if (owner_)
        owner_->SetDocumentModified();
    else if (CVarnolaDocBase* document = GetDocument())
        document->SetModifiedFlag(true);
}

void CVisualOb::Activate()
{
    if (parent_) parent_->ActivateChild(this, true);
}

void CVisualOb::MapPointTo(CVisualOb* target, CPoint& point)
{
    if (!target || target == this) return;
    // Goes by way of the screen: with this origin at (110, 70) and the target's at (100, 50), the
    // point (5, 5) becomes (15, 25). Without a target the point stays unchanged.
    point += LocalToScreen(0, 0);
    point -= target->LocalToScreen(0, 0);
}

CRect CVisualOb::GetRectInWindow()
{
    CRect r = GetRect();
    CWndOb* window = FindWindowAncestor();
    if (!window || !parent_) return r;
    CPoint origin;
    // The rectangle is in the parent's coordinates, so the mapping starts at the parent, not here.
    // Without a window or parent it is returned unconverted.
    parent_->MapPointTo(window, origin);
    origin -= window->GetScrollOffset();
    r.OffsetRect(origin);
    return r;
}

CWndOb* CVisualOb::FindWindowAncestor()
{
    // Starts at the parent, so a window-backed object finds the window around it and not itself,
    // whereas FindViewBase starts at the object.
    for (CVisualOb* v = parent_; v; v = v->parent_)
        if (CWndOb* window = v->AsWndOb()) return window;
    return nullptr;
}

CVarnolaViewBase* CVisualOb::GetView()
{
    CVisualOb* root = this;
    while (root->parent_) root = root->parent_;
    return dynamic_cast<CVarnolaViewBase*>(root);
}

CMyView_base* CVisualOb::FindViewBase()
{
    for (CVisualOb* v = this; v; v = v->parent_)
        if (CMyView_base* view = v->AsViewBase()) return view;
    return nullptr;
}

CVarnolaDocBase* CVisualOb::GetDocument()
{
    for (CVisualOb* v = this; v; v = v->parent_)
        if (CUG* module = v->GetUG()) return module->GetDocument();
    return nullptr;
}

int CVisualOb::GetModuleHandle() const
{
    return owner_ ? owner_->GetHandle() : -1;
}

CSize CVisualOb::GetChildrenExtent()
{
    CRect extent;
    auto it = NewChildIterator();
    for (it->Last(); !it->IsDone(); it->Prev()) {
        const CRect r = it->Current()->GetRect();
        extent.UnionRect(&extent, &r);
    }
    // Measured from this object's origin, not from the first child: a single child from (10, 10)
    // to (50, 30) gives (50, 30).
    return CSize(extent.right, extent.bottom);
}

CSize CVisualOb::SetMeasuredSize(int width, int height, int max_width, int max_height, int min_width, int min_height)
{
    // The maximum is tested first, which matters when the limits cross: with a maximum of 10 and a
    // minimum of 20, 50 becomes 10 but 5 becomes 20.
    auto clamp = [](int v, int high, int low) { return v > high ? high : (v < low ? low : v); };
    measured_ = CSize(clamp(width, max_width, min_width), clamp(height, max_height, min_height));
    return measured_;
}

void CVisualOb::ForwardKeyDown(int key, int repeat, int flags)
{
    // The base OnKeyDown comes back here, so a listener that forwarded to itself would recurse
    // without end.
    if (KeyListenerVisual && KeyListenerVisual != this) KeyListenerVisual->OnKeyDown(key, repeat, flags);
}

void CVisualOb::ForwardKeyUp(int key, int repeat, int flags)
{
    if (KeyListenerVisual && KeyListenerVisual != this) KeyListenerVisual->OnKeyUp(key, repeat, flags);
}

void CVisualOb::DefaultLButtonDown(unsigned flags, int x, int y)
{
    const std::uint32_t now = GuiTime();
    // A double click leaves LastPressTime alone: after a press at 1000, presses at 1150 and 1190
    // both count as double clicks, and one at 1200 is single again.
    if (now < LastPressTime + kDoubleClickTime) {
        OnLButtonDblClk(flags, x, y);
        return;
    }
    LastPressTime = now;
    if (parent_) parent_->ActivateChild(this, true);
}

void CVisualOb::DefaultLButtonUp(unsigned, int, int)
{
    if (CaptureVisual == this) ReleaseCapture();
    if (parent_) parent_->OnChildButtonUp(this);
}

void CVisualOb::DefaultMouseMove(unsigned, int x, int y)
{
    if (CaptureVisual != this || CPoint(x, y) == DragOrigin) return;
    // The point is in this object's coordinates, which move along with it. DragOrigin therefore
    // stays fixed during the drag, and whatever snapping held back shows up again in the next
    // delta.
    const CPoint delta(x - DragOrigin.x, y - DragOrigin.y);
    if (CWndOb* window = FindWindowAncestor()) (void)window->TakeScrollDelta();
    if (parent_) parent_->DragSelectedChildren(delta);
}

void CVisualOb::DefaultChar(int character, int, int)
{
    // GetKeyState is negative while the key is down, so Tab goes forward without Shift and
    // backward with it; Enter goes forward regardless.
    if (character == kTab)
        MoveFocusInTabOrder(vn::wnd::GetKeyState(vn::wnd::VK_SHIFT) >= 0);
    else if (character == kEnter)
        MoveFocusInTabOrder(true);
}

void CVisualOb::MoveFocusInTabOrder(bool forward)
{
    CVisualOb* focused = this;
    // Each round looks among the siblings for the nearest index in the direction of travel (next)
    // and the far end to wrap to (extreme). With indexes 0, 2 and 5, going forward from 2 finds 5;
    // from 5 there is no next and extreme is 0.
    for (;;) {
        CVisualOb* parent = focused->parent_;
        CVisualOb* next = nullptr;
        CVisualOb* extreme = nullptr;
        if (parent) {
            const int t = focused->tab_order_;
            for (CVisualOb* s : Children(*parent)) {
                const int i = s->tab_order_;
                if (i < 0) continue;
                if (forward) {
                    if (i > t && (!next || i < next->tab_order_)) next = s;
                    if (!extreme || i < extreme->tab_order_) extreme = s;
                } else {
                    if (i < t && (!next || i > next->tab_order_)) next = s;
                    if (!extreme || i > extreme->tab_order_) extreme = s;
                }
            }
        }
        if (next) {
            next->SetFocus();
            return;
        }
        // Past the last sibling, a parent that itself takes part in tab order hands the search to
        // its own siblings instead of wrapping inside. Each round climbs one level, so the loop
        // ends.
        if (parent && parent->tab_order_ >= 0) {
            focused = parent;
            continue;
        }
        CWndOb* window = focused->FindWindowAncestor();
        if (extreme) {
            // The base SetFocus does nothing for the current holder, so the window takes the focus
            // first and the lone candidate can then receive it afresh.
            if (extreme == FocusVisual && window) window->SetFocus();
            extreme->SetFocus();
        } else if (window) {
            window->SetFocus();
        }
        return;
    }
}

CVisualOb* CVisualOb::ChildAtTabEnd(bool highest)
{
    CVisualOb* chosen = nullptr;
    for (CVisualOb* child : Children(*this)) {
        const int i = child->tab_order_;
        if (i < 0) continue;
        if (!chosen || (highest ? i > chosen->tab_order_ : i < chosen->tab_order_)) chosen = child;
    }
    return chosen;
}

bool CVisualOb::FocusChildInTabOrder()
{
    // With Shift held, a group is entered from its far end, which matches walking backwards.
    CVisualOb* chosen = ChildAtTabEnd(vn::wnd::GetKeyState(vn::wnd::VK_SHIFT) < 0);
    if (chosen) chosen->SetFocus();
    return chosen != nullptr;
}

void CVisualOb::PaintChildren(CDC& dc)
{
    // The clip box rules out most children of a large panel at the cost of
    // a rectangle test; the clip region decides for the rest.
    CRect box;
    dc.GetClipBox(&box);
    auto it = NewChildIterator();
    // Bottom first, so that higher children paint over lower ones.
    for (it->Last(); !it->IsDone(); it->Prev()) {
        CVisualOb* child = it->Current();
        const CRect r = child->GetRect();
        if (!child->IsOpen() || (r & box).IsRectEmpty() || !dc.RectVisible(&r)) continue;
        // The child paints with its own corner as the origin. The old origin is restored at once,
        // because the next rectangle is again in this object's coordinates.
        const CPoint before = dc.OffsetViewportOrg(r.left, r.top);
        child->Paint(dc);
        dc.SetViewportOrg(before);
    }
}

void CVisualOb::ShowEnumPopupMenu(CPoint screen, const CString& enum_list)
{
    CMenu menu;
    if (!menu.CreatePopupMenu()) return;
    it_enum_list entries(enum_list);
    for (entries.First(); !entries.IsDone(); entries.Next()) {
        const enum_entry* entry = entries.Current();
        const int n = entry->index + 1;
        const std::u16string text = vn::text::FormatUtf16(u"%d:%s", n, entry->text);
        menu.AppendMenu(vn::wnd::MF_STRING, static_cast<vn::wnd::UINT_PTR>(kEnumCommandBase + n), text);
    }
    // Set before the menu runs, so that the target is already known when a command is chosen.
    MenuTargetVisual = this;
    menu.TrackPopupMenu(vn::wnd::TPM_RIGHTBUTTON, screen.x, screen.y, GetHostWnd());
}

void CVisualOb::ReleaseCapture()
{
    CaptureVisual = nullptr;
    // The qualified name is needed: a plain ReleaseCapture would call this method again.
    vn::wnd::ReleaseCapture();
}
