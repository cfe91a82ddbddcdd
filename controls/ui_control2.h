#pragma once
// The panel-side control relay: a control whose value is a text of its
// own. It has no registered type: it lives in projects that store it,
// with the type record the project carries. When one of its pins gets its
// first wire (a MIDI pin aside), it takes its setup from the input at the
// wire's far end: it tells its watchers, takes that end's setting as its
// value, and ignores program changes when that input does. GUI thread only.
#include "controls/CControl.h"
#include "parameters/MetaData.h"
#include "parameters/variable.h"

class ui_control2 : public CControl {
    DECLARE_SERIAL(ui_control2)
public:
    ui_control2();
    explicit ui_control2(Module_Info* type);
    static CUG* CreateInstance(Module_Info* type);

    // Its pins keep the values their decorators make.
    void BindPlugVariable(int, Plug_decorator_sdk2*) override {}
    void OnConnect(IPlug* pin) override;

private:
    // Owned here; no pin is bound to it.
    variable_addin<CString, MetaData_filename> value_{this};
};
