/*
 * Keeps one process-wide set of fallback factories, all null until installed, and returns it by
 * reference.
 */
#include "registry/DocumentFactories.h"

namespace {
DefaultDocumentFactories g_factories;
}

void SetDefaultDocumentFactories(const DefaultDocumentFactories& factories) noexcept
{
    g_factories = factories;
}

const DefaultDocumentFactories& GetDefaultDocumentFactories() noexcept
{
    return g_factories;
}
