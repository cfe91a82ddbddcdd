#include "platform/resource/ProjectResource.h"

#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/resource/ElfFile.h"

namespace {

constexpr uint64_t kMaxProjectBytes = uint64_t{1} << 30;

void Anchor() {}

// The file mapped at address, from the kernel's list of this process's
// mappings: absolute, whatever folder the library was opened from.
std::string MappedFile(uintptr_t address) {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    unsigned long long start = 0, end = 0;
    int pathAt = 0;
    if (std::sscanf(line.c_str(), "%llx-%llx %*s %*s %*s %*s %n", &start, &end, &pathAt) < 2 || pathAt <= 0)
      continue;
    if (address < start || address >= end) continue;
    const std::string path = line.substr(static_cast<size_t>(pathAt));
    return (!path.empty() && path[0] == '/') ? path : std::string();
  }
  return {};
}

}  // namespace

std::string OwnLibraryPath() {
  Dl_info info{};
  const auto anchor = reinterpret_cast<void*>(&Anchor);
  if (dladdr(anchor, &info) != 0 && info.dli_fname != nullptr && info.dli_fname[0] == '/') {
    std::error_code ec;
    auto canonical = std::filesystem::canonical(info.dli_fname, ec);
    if (!ec) return canonical.string();
  }
  // A relative name (the main program, or a library opened by a relative
  // path) depends on the folder at start; the kernel knows the real file.
  std::string mapped = MappedFile(reinterpret_cast<uintptr_t>(anchor));
  if (!mapped.empty()) return mapped;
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
