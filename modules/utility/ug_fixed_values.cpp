#include "modules/utility/ug_fixed_values.h"

void ug_fixed_values::Open()
{
    ug_base::Open();
    SetProcessFunction(&ug_base::TrySleep);
    // The engine set each output's value from its document pin.
    for (UPlug* plug : plugs) {
        if (!plug->IsOutput()) continue;
        if (plug->datatype == DT_FSAMPLE)
            plug->TransmitState(sample_clock, ST_STATIC);
        else
            SendPlugValue(sample_clock, plug);
    }
}
