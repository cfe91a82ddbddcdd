/*
 * Registers both classes for archive creation, naming CUG as base because the template between
 * declares no runtime class.
 */
#include "document/CFeedbackDelay.h"

#include "platform/mfc/CArchive.h"

IMPLEMENT_SERIAL(CFeedbackDelay, CUG, 1)
IMPLEMENT_SERIAL(CFeedbackDelayMidi, CUG, 1)
