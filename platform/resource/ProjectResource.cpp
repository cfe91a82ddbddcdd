#include "platform/resource/ProjectResource.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

#include "platform/resource/ElfFile.h"

namespace {

constexpr uint64_t kMaxProjectBytes = uint64_t{1} << 30;

void Anchor() {}

}  // namespace

std::string OwnLibraryPath() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&Anchor), &info) != 0 && info.dli_fname != nullptr &&
      info.dli_fname[0] != '\0') {
    // The main program is named as it was started; make that absolute
    // where possible, a library's name already is what dlopen used.
    std::error_code ec;
    auto canonical = std::filesystem::canonical(info.dli_fname, ec);
    if (!ec) return canonical.string();
  }
  std::error_code ec;
  auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : self.string();
}

ProjectResource FindProjectResource() {
  const std::string path = OwnLibraryPath();
  if (path.empty()) {
    ProjectResource r;
    r.status = ProjectResourceStatus::Unreadable;
    r.error = "the file of the engine library is unknown";
    return r;
  }
  return ReadProjectResource(path);
}

ProjectResource ReadProjectResource(const std::string& libraryPath) {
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
