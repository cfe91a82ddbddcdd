/*
 * Registers the class for archives; its contents are those of CUG.
 */
#include "document/CSwitch.h"

#include "platform/mfc/CArchive.h"

IMPLEMENT_SERIAL(CSwitch, CUG, 1)
