/*
 * Starts asleep, since the base has no processing of its own.
 */
#include "engine/ug_control.h"

#include <string>

#include "engine/ControllerNames.h"
#include "engine/MidiHelpers.h"

ug_control::ug_control()
{
    SetProcessFunction(&ug_base::TrySleep);
}
