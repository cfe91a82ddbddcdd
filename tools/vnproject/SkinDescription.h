#pragma once
// The "skins" of a project description: each skin's name, its images (PNG
// or BMP files, with a BMP's "_mask.bmp" and the ".txt" description beside
// the file) and its text styles, made into the skin list that the project
// archive carries. Faults are DescriptionErrors naming their place.

#include <filesystem>
#include <memory>

#include "JsonTree.h"

class SkinList;

namespace vnproject {

// The format, for the tool's --help.
extern const char* const kSkinsHelp;

// null when skins is null; relative file names are taken from folder.
std::unique_ptr<SkinList> ReadSkinDescriptions(const JsonValue* skins, const std::filesystem::path& folder);

}  // namespace vnproject
