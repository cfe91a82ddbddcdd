/*
 * Holds one process-wide builder pointer and hands back whatever was set last, null included.
 */
#include "document/PanelBuilder.h"

namespace {
PanelBuilder* g_builder = nullptr;
}

void SetPanelBuilder(PanelBuilder* builder) noexcept
{
    g_builder = builder;
}

PanelBuilder* GetPanelBuilder() noexcept
{
    return g_builder;
}
