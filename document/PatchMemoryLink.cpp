/*
 * Asks the manager for a control mapper, unless either pointer is null.
 */
#include "document/PatchMemoryLink.h"

#include "parameters/CPatchManager.h"

void TiePinToPatchMemory(CPatchManager* manager, IPlug* pin)
{
    if (manager && pin) manager->CreateControlMapper(pin);
}
