#pragma once
// Decorator holding a pin's own pin id (duplicates of spare pins).
#include "document/PlugDescriptionDecorator.h"

class Plug_decorator_autoduplicate : public PlugDescriptionDecorator {
    DECLARE_SERIAL(Plug_decorator_autoduplicate)
public:
    Plug_decorator_autoduplicate() = default;
    explicit Plug_decorator_autoduplicate(int id) : pinId_(id) {}
    int GetPlugId(IPlug*) override { return pinId_; }
    void SetPlugId(IPlug*, int id) override { pinId_ = id; }
    int GetDecoratorOrder() override { return 50; }
    void Serialize(CArchive& ar) override;

private:
    int32_t pinId_ = -1;
};
