/*
 * Registers the class with the archive under schema number 1.
 */
#include "parameters/CMidiAutomator.h"

#include "platform/mfc/CArchive.h"

IMPLEMENT_SERIAL(CMidiAutomator, CUG, 1)
