#pragma once
// Decorator holding a pin's own default value. It removes itself when the
// value is set back to the one further in.
#include "document/PlugDescriptionDecorator.h"

class Plug_decorator_default : public PlugDescriptionDecorator {
    DECLARE_SERIAL(Plug_decorator_default)
public:
    Plug_decorator_default() = default;
    CString GetDefault(IPlug*) override { return default_; }
    // Also passes the value to the processing object.
    void SetDefault(IPlug* p, const CString& text) override;
    // Only when the value changes; no pass to the processing object.
    void UpdateDefault(IPlug* p, const CString& text) override;
    void Attach(IPlug* p, bool loaded) override;
    int GetDecoratorOrder() override { return 40; }
    void Serialize(CArchive& ar) override;

private:
    // Hands the value to the pin's GUI value object, for GUI pins.
    void ApplyToGuiVariable(IPlug* p);
    // Removes (and deletes) this decorator when the value is the inner one;
    // answers true when it did. Nothing may touch members afterwards.
    bool RemoveIfInnerDefault(IPlug* p);

    CString default_;
};
