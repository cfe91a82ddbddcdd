/*
 * Keeps one unowned process-wide pointer, null until set, without any locking.
 */
#include "document/ProjectSkins.h"

namespace {

ProjectSkins* installed = nullptr;

}  // namespace

void SetProjectSkins(ProjectSkins* skins) noexcept
{
    installed = skins;
}

ProjectSkins* GetProjectSkins() noexcept
{
    return installed;
}
