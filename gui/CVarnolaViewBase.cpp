/*
 * Roots a visual tree: it looks up the skin, gives access to its single child and takes that child
 * down with it.
 */
#include "gui/CVarnolaViewBase.h"

#include "gui/SkinList.h"

CVarnolaViewBase::CVarnolaViewBase() = default;

CVarnolaViewBase::~CVarnolaViewBase()
{
    // Owned children die with it even when it is deleted directly.
    DeleteOwnedChildren();
    // A child without VOF_OWNED outlives the view and must not keep a link to it.
    OrphanChildren();
}

SkinInfo* CVarnolaViewBase::GetSkin()
{
    return GetSkinList().FindSkin(CString(u"default"));
}

std::unique_ptr<VisualIterator> CVarnolaViewBase::NewChildIterator()
{
    return std::make_unique<it_visual_ob_single>(panel_view_);
}

void CVarnolaViewBase::ForgetGuiPins()
{
    gui_relays_.Clear();
    gui_pin_owners_.clear();
}

CSize CVarnolaViewBase::GetMinSize()
{
    return panel_view_ ? panel_view_->GetMinSize() : CSize();
}
