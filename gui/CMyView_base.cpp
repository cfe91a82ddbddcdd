/*
 * Keeps a list of module visuals in step with a container that reports its changes through
 * OnNotify. Added modules go through AddModuleVisuals, which makes, places and opens their
 * visuals; a rebuilt module is removed, added again and moved back to its place in the list. While
 * the view is closed, new visuals are only collected, and Open lays them out later. The container
 * pointer is cleared when the container announces its end, so later code must accept null.
 */
#include "gui/CMyView_base.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "document/CContainer.h"
#include "document/CVarnolaDocBase.h"
#include "document/NotificationCodes.h"
#include "gui/PanelGuiPins.h"

namespace {

constexpr int kNotifySkinChanged = 20;
constexpr int kNotifyModuleRemoved = 18;

}  // namespace

CMyView_base::CMyView_base(CContainer* container) : container_(container)
{
    if (container_) container_->AddListener(this);
}

CMyView_base::~CMyView_base()
{
    // The container may outlive the view, so it must drop this listener. After NOTIFY_GONE the
    // pointer is null and nothing is called.
    if (container_) container_->RemoveListener(this);
    // This has to happen here, because children_ is destroyed before the base class destructor
    // runs. Owned children are deleted first, then those left are detached.
    DeleteOwnedChildren();
    OrphanChildren();
}

std::unique_ptr<VisualIterator> CMyView_base::NewChildIterator()
{
    return std::make_unique<it_visual_ob_list>(children_);
}

int CMyView_base::GetGridSize()
{
    CVarnolaDocBase* document = container_ ? container_->GetDocument() : GetDocument();
    // A step of 1 means no snapping, and is also the answer without a document.
    return document && document->GetSnapToGrid() ? kSnapGrid : 1;
}

void CMyView_base::ActivateChild(CVisualOb* child, bool want_focus)
{
    if (!want_focus) return;
    if (child && child->CanTakeFocus())
        child->SetFocus();
    else
        SetFocus();
}

void CMyView_base::Open()
{
    // Children get their rectangles before the view opens, so they open at their final size.
    LayoutChildren();
    CPaintObject::Open();
}

void CMyView_base::LayoutChildren()
{
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        CVisualOb* child = *it;
        CRect r = child->GetRect();
        // An empty rectangle still carries a position: its top left corner is kept and the size is
        // measured.
        if (r.IsRectEmpty()) {
            const CSize size = child->Measure(kMeasureRoom, kMeasureRoom);
            child->SetRect(CRect(r.TopLeft(), size));
            continue;
        }
        const CSize size = child->Measure(r.Width(), r.Height());
        int width = r.Width();
        int height = r.Height();
        // A child 50 wide that measures 30 stays at 50 if it is sizable across, else it shrinks to
        // 30. One that is 20 wide grows to 30 either way.
        if (width < size.cx || !child->TestFlag(VOF_SIZABLE_X)) width = size.cx;
        if (height < size.cy || !child->TestFlag(VOF_SIZABLE_Y)) height = size.cy;
        child->SetRect(CRect(r.TopLeft(), CSize(width, height)));
    }
}

CVisualOb* CMyView_base::FindModuleChild(CUG* module, CVisualOb** before)
{
    CVisualOb* previous = nullptr;
    for (CVisualOb* child : children_) {
        if (child->GetUG() == module) {
            // Written only on a match, so callers must set their variable beforehand.
            if (before) *before = previous;
            return child;
        }
        previous = child;
    }
    return nullptr;
}

void CMyView_base::AddModuleVisuals(CUG* module)
{
    if (!module) return;
    GuiPinOwnerMap fresh;
    module->CreateVisuals(this, &fresh);
    // The new pins are gathered in a map of their own and joined even if the view is closed, since
    // Open doesn't do it.
    JoinGuiPins(*this, *module, fresh);
    if (!IsOpen()) return;
    // The loop runs over a copy, so it stays valid if opening a child changes children_.
    const std::vector<CVisualOb*> children(children_.begin(), children_.end());
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        CVisualOb* child = *it;
        if (child->IsOpen()) continue;
        const CRect r = child->GetRect();
        const CRect placed(r.TopLeft(), child->Measure(kMeasureRoom, kMeasureRoom));
        // A module without a size yet is told the measured one for this kind of view. 5,5,5,5 with
        // a measured 40 x 20 becomes 5,5,45,25.
        if (r.IsRectEmpty())
            if (CUG* owner = child->GetUG())
                owner->SetRect(GetViewMask(), DocRect{placed.left, placed.top, placed.right, placed.bottom});
        child->SetRect(placed);
        child->Open();
    }
}

void CMyView_base::OnNotify(Notifier* sender, int code, void* data)
{
    const bool from_container = container_ && sender == static_cast<Notifier*>(container_);
    switch (code) {
    case NOTIFY_GONE:
        if (from_container) container_ = nullptr;
        break;
    case NOTIFY_CHILD_CHANGED: {
        auto* module = static_cast<CUG*>(data);
        CVisualOb* before = nullptr;
        CVisualOb* old = FindModuleChild(module, &before);
        if (!old) return;
        // The pin entries go before the visual is deleted, and before the new visual enters its
        // own under the same module.
        ForgetGuiPinOwner(*this, module->GetHandle());
        DeleteChild(old);
        // The same sender is passed on, because the added case accepts the container only.
        OnNotify(sender, NOTIFY_CHILD_ADDED, data);
        // Back to the old stacking place.
        CVisualOb* made = FindModuleChild(module, nullptr);
        if (!before || !made) return;
        // The new visual is taken out and put in after the old predecessor: with A, B, C and B
        // rebuilt, the order is A, B, C again.
        children_.remove(made);
        auto at = std::find(children_.begin(), children_.end(), before);
        children_.insert(at == children_.end() ? at : std::next(at), made);
        return;
    }
    case NOTIFY_CHILD_ADDED:
        if (from_container) AddModuleVisuals(static_cast<CUG*>(data));
        return;
    case kNotifyModuleRemoved: {
        auto* module = static_cast<CUG*>(data);
        if (CVisualOb* old = FindModuleChild(module, nullptr)) {
            if (module) ForgetGuiPinOwner(*this, module->GetHandle());
            DeleteChild(old);
        }
        return;
    }
    case kNotifySkinChanged: {
        const std::vector<CVisualOb*> children(children_.begin(), children_.end());
        for (CVisualOb* child : children) {
            // Closed children need nothing, as they will meet the new skin when they open. Open
            // ones are closed and reopened to take it up.
            if (!child->IsOpen()) continue;
            child->Close();
            child->Open();
        }
        if (CVisualOb* parent = GetParent()) parent->InvalidateRect(GetRect());
        return;
    }
    default:
        break;
    }
    CPaintObject::OnNotify(sender, code, data);
}
