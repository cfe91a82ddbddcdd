#pragma once
// Walks over the direct children of a container, and (recursive form) over
// every document object below it, a container before its children.
#include <memory>
#include <vector>

#include "platform/mfc/CObList.h"

class CContainer;
class CDocOb;

class it_doc_ob {
public:
    explicit it_doc_ob(CContainer* container) : container_(container) {}
    virtual ~it_doc_ob() = default;
    virtual void First();
    virtual void Next();
    virtual bool IsDone() const { return current_ == nullptr; }
    virtual CDocOb* Current() const { return current_; }

private:
    CContainer* container_;
    POSITION next_ = nullptr;
    CDocOb* current_ = nullptr;
};

class it_doc_ob_recursive {
public:
    explicit it_doc_ob_recursive(CContainer* root) : root_(root) {}
    virtual ~it_doc_ob_recursive() = default;
    virtual void First();
    virtual void Next();
    virtual bool IsDone() const { return stack_.empty(); }
    virtual CDocOb* Current() const;

private:
    void PopFinished();

    CContainer* root_;
    std::vector<std::unique_ptr<it_doc_ob>> stack_;
    std::vector<CContainer*> entered_;  // containers on the stack (loop guard)
};
