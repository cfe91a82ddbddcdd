/*
 * Ties a panel place to a sequencer it does not own: opening subscribes to it once, each layout is
 * passed on to it, and its gone notice makes the parent delete the place.
 */
#include "controls/ctl_step_seq.h"

#include "controls/CPattSeq.h"
#include "document/DocRect.h"
#include "document/NotificationCodes.h"

ctl_step_seq::ctl_step_seq(CPattSeq* sequencer, uint8_t kind) : sequencer_(sequencer), kind_(kind) {}

CUG* ctl_step_seq::GetUG() const
{
    return sequencer_;
}

void ctl_step_seq::Open()
{
    CGroup::Open();
    if (sequencer_ && !listening_) {
        static_cast<CUG*>(sequencer_)->AddListener(this);
        listening_ = true;
    }
}

void ctl_step_seq::SetRect(const CRect& rect)
{
    // The group is laid out first because GetRect is read back below, so the sequencer stores the
    // group's rectangle rather than the argument.
    CGroup::SetRect(rect);
    if (!sequencer_) return;
    const CRect r = GetRect();
    sequencer_->SetRect(GetViewMask(), DocRect{r.left, r.top, r.right, r.bottom});
}

void ctl_step_seq::OnNotify(Notifier* sender, int code, void* data)
{
    if (code == NOTIFY_GONE && sender && sequencer_ &&
        sender == static_cast<Notifier*>(static_cast<CUG*>(sequencer_))) {
        // The pointer is dropped before the deletion, so GetUG and SetRect see null if they are
        // called on the way out.
        sequencer_ = nullptr;
        listening_ = false;
        sender->RemoveListener(this);
        if (CVisualOb* parent = GetParent()) parent->DeleteChild(this);  // this object is gone now
        return;
    }
    CGroup::OnNotify(sender, code, data);
}
