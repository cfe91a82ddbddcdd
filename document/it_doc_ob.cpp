/*
 * Walks document objects depth first, with a stack of direct-child iterators in place of
 * recursion. After each step PopFinished drops used-up levels, so either the top iterator stands
 * on the current object or the stack is empty.
 */
#include "document/it_doc_ob.h"

#include <algorithm>

#include "document/CContainer.h"
#include "platform/mfc/CObList.h"

void it_doc_ob::First()
{
    next_ = container_ ? container_->Children().GetHeadPosition() : nullptr;
    Next();
}

void it_doc_ob::Next()
{
    current_ = next_ ? static_cast<CDocOb*>(container_->Children().GetNext(next_)) : nullptr;
}

void it_doc_ob_recursive::First()
{
    stack_.clear();
    entered_.clear();
    if (!root_) return;
    entered_.push_back(root_);
    stack_.push_back(std::make_unique<it_doc_ob>(root_));
    stack_.back()->First();
    PopFinished();
}

void it_doc_ob_recursive::Next()
{
    if (stack_.empty()) return;
    auto* container = dynamic_cast<CContainer*>(stack_.back()->Current());
    // A container already on the path is still visited but not entered again, which ends a cycle.
    if (container && std::find(entered_.begin(), entered_.end(), container) == entered_.end()) {
        entered_.push_back(container);
        stack_.push_back(std::make_unique<it_doc_ob>(container));
        stack_.back()->First();
    } else {
        stack_.back()->Next();
    }
    PopFinished();
}

void it_doc_ob_recursive::PopFinished()
{
    while (!stack_.empty() && stack_.back()->IsDone()) {
        stack_.pop_back();
        entered_.pop_back();
        // The parent still stands on the container just finished; without this step it would be
        // entered again.
        if (!stack_.empty()) stack_.back()->Next();
    }
}

CDocOb* it_doc_ob_recursive::Current() const
{
    return stack_.empty() ? nullptr : stack_.back()->Current();
}
