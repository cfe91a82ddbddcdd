/*
 * Keeps one unowned process-wide pointer; setting another replaces it without deleting the old.
 */
#include "document/OwnerDrawnPanels.h"

namespace {
OwnerDrawnPanels* g_panels = nullptr;
}  // namespace

void SetOwnerDrawnPanels(OwnerDrawnPanels* panels) noexcept
{
    g_panels = panels;
}

OwnerDrawnPanels* GetOwnerDrawnPanels() noexcept
{
    return g_panels;
}
