/*
 * Sets up a pin's storage and passes its state changes to the module.
 */
#include "vn_sdk/VNPin.h"

#include "vn_sdk/VNModule_base.h"

namespace vn::sdk {

void VNPin::Init(VNModule_base* module, int32_t pin_index, int32_t datatype, void* pin_variable)
{
    // True gives DT_INT pins storage of their own when the module supplies no variable.
    InitPin(module, pin_index, datatype, pin_variable, true);
}

void VNPin::OnStatusUpdate(int32_t state)
{
    status = state;
    if (m_module) m_module->OnPlugStateChange(this);
    if (state == ST_STATIC) status = ST_STOP;
}

}  // namespace vn::sdk
