/*
 * Makes the module's panel object through OwnerDrawnPanels; does nothing without a panel service
 * or a parent.
 */
#include "document/hasOwnerDrawn.h"

#include "document/OwnerDrawnPanels.h"

void hasOwnerDrawn::CreatePanelObject(CVisualOb* parent, GuiPinOwnerMap*)
{
    OwnerDrawnPanels* panels = GetOwnerDrawnPanels();
    if (!panels || !parent) return;
    CVisualOb* object = panels->Create(*this, *parent, use_window_);
    if (object) OnPanelObjectCreated(object);
}
