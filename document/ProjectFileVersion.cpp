/*
 * Holds one process-wide version number that scopes set and put back.
 */
#include "document/ProjectFileVersion.h"

#include <atomic>

namespace {
std::atomic<int32_t> g_projectFileVersion{CURRENT_FILE_VERSION};
}

int32_t GetProjectFileVersion() noexcept
{
    // Relaxed order suffices for the number alone; it does not make other data visible to the
    // reading thread.
    return g_projectFileVersion.load(std::memory_order_relaxed);
}

void SetProjectFileVersion(int32_t version) noexcept
{
    g_projectFileVersion.store(version, std::memory_order_relaxed);
}

ProjectFileVersionScope::ProjectFileVersionScope(int32_t version) noexcept : previous_(GetProjectFileVersion())
{
    SetProjectFileVersion(version);
}

ProjectFileVersionScope::~ProjectFileVersionScope()
{
    SetProjectFileVersion(committed_ ? CURRENT_FILE_VERSION : previous_);
}
