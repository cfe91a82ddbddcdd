#pragma once
// Turns a project description (JSON, see kDescriptionHelp) into the project
// archive that vnpack embeds: the document record with the settings and the
// embedded files, the patch as document objects (containers, modules, pins,
// wires, patch parameters, programs) and the module type records. Every
// fault in the description is a DescriptionError naming its place.
// Main thread only (the document model's GUI thread).

#include <cstdint>
#include <filesystem>
#include <vector>

#include "JsonTree.h"

namespace vnproject {

// The description format, for the tool's --help.
extern const char* const kDescriptionHelp;

// Builds the project described by `description`; relative file names are
// taken from `folder` (the description's own folder). Needs the start-up
// globals and the module registry. Throws DescriptionError.
std::vector<uint8_t> BuildProjectArchive(const JsonValue& description, const std::filesystem::path& folder);

}  // namespace vnproject
