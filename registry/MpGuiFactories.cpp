/*
 * Keeps the process's one set of GUI factories, null until installed.
 */
#include "registry/MpGuiPart.h"

namespace {
MpGuiFactories g_factories;
}

void SetMpGuiFactories(const MpGuiFactories& factories) noexcept
{
    g_factories = factories;
}

const MpGuiFactories& GetMpGuiFactories() noexcept
{
    return g_factories;
}
