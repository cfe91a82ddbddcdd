/*
 * Registers CControlPlugs for archive creation by class name, with CUG as its base.
 */
#include "document/CControlPlugs.h"

#include "platform/mfc/CArchive.h"

IMPLEMENT_SERIAL(CControlPlugs, CUG, 1)
