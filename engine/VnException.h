#pragma once

class ug_base;

// The engine's own exception. Kind 1: the processing graph has a feedback
// loop between the two modules (not owned).
class VnException {
public:
    enum Kind : int { FEEDBACK = 1 };

    VnException(int kind, ug_base* first, ug_base* second) noexcept : kind_(kind), first_(first), second_(second) {}
    virtual ~VnException() = default;
    VnException(const VnException&) = default;
    VnException& operator=(const VnException&) = default;

    int GetKind() const noexcept { return kind_; }
    ug_base* GetFirstModule() const noexcept { return first_; }
    ug_base* GetSecondModule() const noexcept { return second_; }

private:
    int kind_;
    ug_base* first_;
    ug_base* second_;
};
