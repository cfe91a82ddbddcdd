#pragma once
// Walks over the direct children of a container, and (recursive form) over
// every document object below it, a container before its children.
#include <memory>
#include <vector>

#include "document/Iterator.h"
#include "platform/mfc/CObList.h"

class CContainer;
class CDocOb;

class it_doc_ob : public Iterator {
public:
    explicit it_doc_ob(CContainer* container) : container_(container) {}
    void First() override;
    void Next() override;
    bool IsDone() override { return current_ == nullptr; }
    virtual CDocOb* Current() const { return current_; }

private:
    CContainer* container_;
    POSITION next_ = nullptr;
    CDocOb* current_ = nullptr;
};

class it_doc_ob_recursive : public Iterator {
public:
    explicit it_doc_ob_recursive(CContainer* root) : root_(root) {}
    void First() override;
    void Next() override;
    bool IsDone() override { return stack_.empty(); }
    virtual CDocOb* Current() const;

private:
    void PopFinished();

    CContainer* root_;
    std::vector<std::unique_ptr<it_doc_ob>> stack_;
    std::vector<CContainer*> entered_;  // containers on the stack (loop guard)
};
