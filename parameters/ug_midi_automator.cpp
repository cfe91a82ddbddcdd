/*
 * Adds one flag with |=, so flags set by base constructors stay.
 */
#include "parameters/ug_midi_automator.h"

ug_midi_automator::ug_midi_automator()
{
    flags |= UGF_SORTS_EARLY;
}
