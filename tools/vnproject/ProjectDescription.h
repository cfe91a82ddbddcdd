#pragma once
// Turns a project description (JSON, see kDescriptionHelp) into the project
// archive that vnpack embeds: the document record with the settings and the
// embedded files, the patch as document objects (containers, modules, pins,
// wires, patch parameters, programs) and the module type records. Every
// fault in the description is a DescriptionError naming its place.
// Main thread only (the document model's GUI thread).

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "JsonTree.h"

namespace vnproject {

// The description format, for the tool's --help.
extern const char* const kDescriptionHelp;

// Builds the project described by `description`; relative file names are
// taken from `folder` (the description's own folder). Needs the start-up
// globals and the module registry. When `boundary_pins` is given, it gets
// the boundary pins each container has, for the user to check the names.
// Throws DescriptionError.
std::vector<uint8_t> BuildProjectArchive(const JsonValue& description, const std::filesystem::path& folder,
                                         std::string* boundary_pins = nullptr);

// A file a project carries: where it is read from, the name it is stored
// under.
struct CarriedFile {
    std::filesystem::path file;
    std::string stored_name;
};

// The module libraries (.vnm, .vnp) among the "files" of a description, in
// their order; relative names are taken from `folder`. Throws
// DescriptionError.
std::vector<CarriedFile> CarriedModuleLibraries(const JsonValue& description, const std::filesystem::path& folder);

// Whether the registry takes a file of this name for a module library
// (".vnm", ".vnp", in any case).
bool IsModuleLibraryName(const std::string& name);

// Registers a carried file as the plug-in will: a module library under its
// stored name, so its types are known (ModuleRegistry::RegisterModuleFile).
void RegisterCarriedFile(const CarriedFile& carried);

}  // namespace vnproject
