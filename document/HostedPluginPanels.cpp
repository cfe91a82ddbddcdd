/*
 * Keeps one process-wide pointer, null until set, which callers must test before use.
 */
#include "document/HostedPluginPanels.h"

namespace {

HostedPluginPanels* g_panels = nullptr;

}  // namespace

void SetHostedPluginPanels(HostedPluginPanels* panels) noexcept
{
    g_panels = panels;
}

HostedPluginPanels* GetHostedPluginPanels() noexcept
{
    return g_panels;
}
