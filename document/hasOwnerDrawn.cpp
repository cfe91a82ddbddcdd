#include "document/hasOwnerDrawn.h"

#include "document/OwnerDrawnPanels.h"

void hasOwnerDrawn::CreatePanelObject(void* parent, void*)
{
    OwnerDrawnPanels* panels = GetOwnerDrawnPanels();
    if (!panels || !parent) return;
    CVisualOb* object = panels->Create(*this, *static_cast<CVisualOb*>(parent), use_window_);
    if (object) OnPanelObjectCreated(object);
}
