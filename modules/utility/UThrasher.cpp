#include "modules/utility/UThrasher.h"

void UThrasher::Open()
{
    ug_base::Open();
    // Nothing to compute: off the run list once the opening events are done.
    SetProcessFunction(&ug_base::TrySleep);
}
