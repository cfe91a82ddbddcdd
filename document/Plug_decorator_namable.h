#pragma once
// Decorator holding a pin's own name.
#include "document/PlugDescriptionDecorator.h"

class Plug_decorator_namable : public PlugDescriptionDecorator {
    DECLARE_SERIAL(Plug_decorator_namable)
public:
    Plug_decorator_namable() = default;
    CString GetName(IPlug*) override { return name_; }
    // Stores the name; once the document is loaded also tells listeners, the
    // owner module and the document. Stays in the chain even when the name
    // equals the one further in.
    void SetName(IPlug* p, const CString& text) override;
    int GetDecoratorOrder() override { return 20; }
    void Serialize(CArchive& ar) override;

private:
    CString name_;
};
