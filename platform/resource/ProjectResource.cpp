/*
 * Locates the engine library's own file, looks up the project section in it and returns the stored
 * bytes together with a status. FindProjectResource only settles the path and hands over to
 * ReadProjectResource, where each early return sets both a status and an error text.
 */
#include "platform/resource/ProjectResource.h"

#include <filesystem>
#include <system_error>

#include "platform/resource/ElfFile.h"
#include "platform/win/DynamicLibrary.h"

namespace {

constexpr uint64_t kMaxProjectBytes = uint64_t{1} << 30;

}  // namespace

ProjectResource FindProjectResource()
{
    const std::filesystem::path path = vn::win::OwnLibraryPath();
    if (path.empty()) {
        ProjectResource r;
        r.status = ProjectResourceStatus::Unreadable;
        r.error = "the file of the engine library is unknown";
        return r;
    }
    std::error_code ec;
    const std::filesystem::path canonical = std::filesystem::canonical(path, ec);
    // If links cannot be resolved, the unresolved path is still tried; a bad path then shows up as
    // an open error.
    return ReadProjectResource(ec ? path.string() : canonical.string());
}

ProjectResource ReadProjectResource(const std::string& libraryPath)
{
    ProjectResource r;
    r.libraryPath = libraryPath;
    ElfFile file = ElfFile::FromPath(libraryPath);
    if (!file.ReadSections()) {
        r.status = ProjectResourceStatus::Unreadable;
        r.error = file.Error().empty() ? "cannot read " + libraryPath : file.Error();
        return r;
    }
    const auto section = file.Find(kProjectSectionName);
    if (!section) {
        r.status = ProjectResourceStatus::Missing;
        r.error = libraryPath + " has no section " + kProjectSectionName;
        return r;
    }
    // Tested before ReadContents, which allocates the full section size. The limit is 1 GiB, and
    // exactly that much is still accepted.
    if (section->size > kMaxProjectBytes) {
        r.status = ProjectResourceStatus::Unreadable;
        r.error = libraryPath + ": section " + kProjectSectionName + " is too large";
        return r;
    }
    if (!file.ReadContents(*section, r.bytes)) {
        r.status = ProjectResourceStatus::Unreadable;
        r.error = file.Error();
        return r;
    }
    r.status = ProjectResourceStatus::Found;
    return r;
}
