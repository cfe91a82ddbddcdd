#pragma once
// A skin's "global.txt": text styles as lines of a key and values. A line
// is cut into tokens at blanks and commas (a quoted token may hold both;
// ";" starts a comment); the first token is the key (case counts):
//   FONT_CATEGORY name        a new style, named in lower case
//   font-family name...       the first installed family (ignoring case)
//   font-size n, font-color #BBGGRR | n, background-color (likewise; opaque)
//   text-align r|c, text-decoration u, font-style i, font-weight b|l|n
// Lines before the first FONT_CATEGORY go to a scratch style that is
// dropped. GUI thread only.

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "gui/SkinFontInfo.h"

// The tokens of one line, comments and empty tokens left out.
std::vector<std::u16string> SplitStyleLine(std::u16string_view line);

// Applies one line to the styles (a new style goes to the end; the last
// one is current). A value key without its value raises
// std::invalid_argument; installed: the installed families.
void ApplyStyleLine(std::u16string_view line, const std::vector<std::u16string>& installed,
                    std::vector<std::unique_ptr<SkinFontInfo>>& styles, SkinFontInfo& scratch);

// Every style of the file; none when it cannot be read. Raises
// std::invalid_argument as ApplyStyleLine.
std::vector<std::unique_ptr<SkinFontInfo>> ReadSkinStyleFile(const std::filesystem::path& file,
                                                             const std::vector<std::u16string>& installed);
