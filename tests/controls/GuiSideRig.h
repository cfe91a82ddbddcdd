#pragma once
// Small pieces for tests of the GUI-side modules: a control that counts what
// it is told, and the value objects a module binds to its pins.
#include <gtest/gtest.h>

#include "document/CUG.h"
#include "parameters/MetaData.h"
#include "parameters/control_std.h"
#include "parameters/variable.h"
#include "registry/IPlug.h"
#include "testkit/ProjectBuilder.h"

namespace guiside {

using EnumSource = variable<short, MetaData_enum>;
using BoolSource = variable<bool, MetaData_none>;
using FloatSource = variable<float, MetaData_ranged<float>>;
using IntSource = variable<int, MetaData_none>;
using TextSource = variable<CString, MetaData_filename>;
// What the GUI pins of panel objects watch: values without metadata.
using PinFloatSource = variable<float, MetaData_none>;
using PinTextSource = variable<CString, MetaData_none>;

// Watches a variable the way a neighbour's input pin does.
template <class T, class M>
class Watch final : public control_std<T, M> {
public:
    // Connecting tells it once; that does not count.
    explicit Watch(generic_feature* feature)
    {
        this->ConnectTo(feature);
        told = 0;
    }
    void OnValueChanged() override { ++told; }
    int told = 0;
};

// The value object a module bound to its pin, as its type.
template <class V>
V* VariableOf(CUG* module, const char16_t* pin)
{
    IPlug* p = vn::testkit::PinNamed(module, CString(pin));
    return p ? dynamic_cast<V*>(p->GetGuiVariable()) : nullptr;
}

// Connects a module's input pin to a variable, as a wire from a neighbour's
// output does.
inline void Feed(CUG* module, const char16_t* pin, generic_feature* source)
{
    IPlug* p = vn::testkit::PinNamed(module, CString(pin));
    ASSERT_NE(p, nullptr) << CString(pin).ToUtf8();
    generic_control* control = p->GetGuiControl();
    ASSERT_NE(control, nullptr);
    if (control->IsConnected()) control->GetFeature()->RemoveControl(control);
    ASSERT_TRUE(p->GetGuiControl()->ConnectTo(source));
}

}  // namespace guiside
