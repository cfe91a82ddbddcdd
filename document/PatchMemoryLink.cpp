#include "document/PatchMemoryLink.h"

#include "parameters/CPatchManager.h"

void TiePinToPatchMemory(CPatchManager* manager, IPlug* pin) {
    // Control mappers are made by the container's patch automator, which
    // comes with the panel layer; until then a pin has nothing to tie to.
    (void)manager;
    (void)pin;
}
