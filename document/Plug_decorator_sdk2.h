#pragma once
// Decorator binding a GUI pin declared in a processing pin list (or added by
// a module plug-in) to GUI-side value objects, and giving duplicates of
// auto-duplicating GUI pins their own parameter id.
#include "document/PlugDescriptionDecorator.h"

class Plug_decorator_sdk2 : public PlugDescriptionDecorator {
    DECLARE_SERIAL(Plug_decorator_sdk2)
public:
    Plug_decorator_sdk2() = default;
    ~Plug_decorator_sdk2() override;

    int GetParameterId(IPlug* p) override;
    CString GetValueText(IPlug* p) override;
    CString GetEnumList(IPlug* p) override;
    void DisconnectGuiBinding(IPlug* p) override;
    void Attach(IPlug* p, bool loaded) override;
    void ConnectGuiBinding(IPlug* p) override;
    generic_feature* GetGuiVariable(IPlug*) override { return guiVariable_; }
    generic_control* GetGuiControl(IPlug*) override { return guiControl_; }
    int GetDecoratorOrder() override { return 30; }
    // The parameter id is archived from file version 111380 on.
    void Serialize(CArchive& ar) override;

    int OwnParameterId() const { return parameterId_; }
    void SetOwnParameterId(int id) { parameterId_ = id; }
    // Used by module classes that bind their own objects (BindPlugVariable).
    void SetGuiVariable(generic_feature* variable) { guiVariable_ = variable; }
    void SetGuiControl(generic_control* control) { guiControl_ = control; }

private:
    void CreateBinding(IPlug* p);

    generic_feature* guiVariable_ = nullptr;
    generic_control* guiControl_ = nullptr;
    bool ownsBinding_ = false;
    int32_t parameterId_ = -1;
};
