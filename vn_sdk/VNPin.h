#pragma once
// The module-side view of one processing pin of a current-generation
// module. The module base makes one per processing pin at open, in the
// engine's pin order. Audio thread.
#include "vn_sdk/PinBase.h"

namespace vn::sdk {

class VNModule_base;

class VNPin : public PinBase<VNModule_base> {
public:
    void Init(VNModule_base* module, int32_t pin_index, int32_t datatype, void* pin_variable);
    // Sets the state, tells the module (OnPlugStateChange), then lets a
    // one-off change (ST_STATIC) settle to ST_STOP.
    void OnStatusUpdate(int32_t state);
};

}  // namespace vn::sdk
