#pragma once
// The project embedded in the engine library: the bytes of the ELF section
// ".VN1.165" of the library's own file, still scrambled (UnscrambleProject
// turns them into the archive). The section is not loaded into memory, so
// it is read from the file that the dynamic linker names for this code.

#include <cstdint>
#include <string>
#include <vector>

inline constexpr char kProjectSectionName[] = ".VN1.165";

enum class ProjectResourceStatus {
    Found,
    Missing,     // the file has no such section
    Unreadable,  // the file cannot be read or is not a well-formed ELF file
};

struct ProjectResource {
    ProjectResourceStatus status = ProjectResourceStatus::Missing;
    std::vector<uint8_t> bytes;  // as stored (scrambled)
    std::string libraryPath;     // the file that was read
    std::string error;           // why nothing was found
};

// The section of the library that holds this code, read from its file
// with symbolic links resolved.
ProjectResource FindProjectResource();
// The section of the named file.
ProjectResource ReadProjectResource(const std::string& libraryPath);
