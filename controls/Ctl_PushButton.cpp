/*
 * Registers the class so that an archive can create it by name.
 */
#include "controls/Ctl_PushButton.h"

#include "platform/mfc/CArchive.h"

IMPLEMENT_SERIAL(Ctl_PushButton, CControl, 1)
