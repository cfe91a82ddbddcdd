/*
 * Wraps one content visual and keeps the wrapper the same size as it. SetRect pushes a new size
 * down to the content, while OnChildRectChanged takes over a size the content chose for itself.
 * FindPatchAutomator is how a visual further down reaches the automator held here.
 */
#include "gui/PatchAutomationDecorator_ui.h"

#include "parameters/GuiPatchAutomator.h"

PatchAutomationDecorator_ui::PatchAutomationDecorator_ui(IGuiHost* host)
    : automator_(std::make_unique<GuiPatchAutomator>(host))
{}

PatchAutomationDecorator_ui::~PatchAutomationDecorator_ui()
{
    automator_.reset();
    DeleteOwnedChildren();
    OrphanChildren();
}

std::unique_ptr<VisualIterator> PatchAutomationDecorator_ui::NewChildIterator()
{
    return std::make_unique<it_visual_ob_single>(content_);
}

void PatchAutomationDecorator_ui::SetFocus()
{
    if (content_) content_->SetFocus();
}

void PatchAutomationDecorator_ui::SetRect(const CRect& rect)
{
    // The content is placed relative to the wrapper: a wrapper from 30,40 to 130,90 gives it 0,0
    // to 100,50.
    if (content_) content_->SetRect(CRect(0, 0, rect.Width(), rect.Height()));
    CPaintObject::SetRect(rect);
}

CSize PatchAutomationDecorator_ui::Measure(int available_width, int available_height)
{
    const CSize size = content_ ? content_->Measure(available_width, available_height) : CSize();
    StoreMeasuredSize(size);
    return size;
}

void PatchAutomationDecorator_ui::OnChildRectChanged(CVisualOb* child)
{
    if (!child || child != content_) return;
    const CRect r = GetRect();
    const CRect inner = child->GetRect();
    const CRect fitted(r.left, r.top, r.left + inner.Width(), r.top + inner.Height());
    // The corner stays and only the size follows. Calling the base SetRect, not the override,
    // keeps the content from being laid out again from here.
    if (fitted != r) CPaintObject::SetRect(fitted);
}

GuiPatchAutomator* FindPatchAutomator(CVisualOb* visual)
{
    for (CVisualOb* at = visual; at; at = at->GetParent())
        if (auto* decorator = dynamic_cast<PatchAutomationDecorator_ui*>(at)) return decorator->GetAutomator();
    return nullptr;
}
