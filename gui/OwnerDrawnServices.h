#pragma once
// The panel layer's side of self-drawn modules (document/OwnerDrawnPanels.h):
// makes CMyOwnerDrawn and CMyOwnerDrawn2 objects and acts on the panel
// objects module libraries name. Installed at start-up. GUI thread only.
#include "document/OwnerDrawnPanels.h"

// The one instance.
OwnerDrawnPanels& GetOwnerDrawnServices();
