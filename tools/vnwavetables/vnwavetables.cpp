// vnwavetables OUTPUT: writes the C++ definitions of the oscillators'
// band-limited sets (modules/generators/WavetableData.h), computed from
// their recipes, so that the library carries them as constants. The build
// runs it; the output is the same on every run.
#include <bit>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "modules/generators/WavetableRecipes.h"

namespace {

struct StoredSet {
    const char* name;
    WaveRecipe recipe;
    const char* recipe_name;
    bool smoothing;
};

constexpr StoredSet kSets[] = {
    {"kSine", WaveRecipe::kSine, "kSine", false},      {"kSmoothSaw", WaveRecipe::kSaw, "kSaw", true},
    {"kPlainSaw", WaveRecipe::kSaw, "kSaw", false},    {"kTriangle", WaveRecipe::kTriangle, "kTriangle", false},
    {"kCosine", WaveRecipe::kCosine, "kCosine", true},
};

std::string Word(uint32_t w)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08Xu", static_cast<unsigned>(w));
    return text;
}

void WriteSet(std::ostream& out, const StoredSet& s)
{
    const std::vector<WavetableValues> set = ComputeWavetableSet(s.recipe, s.smoothing);
    out << "constexpr std::array<StoredWavetable, " << set.size() << "> " << s.name << " = {{\n";
    for (const WavetableValues& t : set) {
        out << "    {" << t.switchDownIncrement << "u, " << t.maxIncrement << "u, " << t.minIncrement << "u, {{";
        for (size_t i = 0; i < t.values.size(); ++i) {
            out << (i % 8 == 0 ? "\n        " : " ") << Word(std::bit_cast<uint32_t>(t.values[i])) << ",";
        }
        out << "\n    }}},\n";
    }
    out << "}};\n\n";
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: vnwavetables OUTPUT.cpp\n";
        return 2;
    }
    const std::filesystem::path target = argv[1];
    const std::filesystem::path partial = target.string() + ".partial";
    {
        std::ofstream out(partial);
        out << "// Written by tools/vnwavetables from the recipes of\n"
               "// modules/generators/WavetableRecipes.cpp; do not edit.\n"
               "#include \"modules/generators/WavetableData.h\"\n\nnamespace {\n\n";
        for (const StoredSet& s : kSets) WriteSet(out, s);
        out << "}  // namespace\n\n"
               "std::span<const StoredWavetable> StoredWavetableSet(WaveRecipe recipe, bool smoothing) noexcept\n{\n";
        for (const StoredSet& s : kSets)
            out << "    if (recipe == WaveRecipe::" << s.recipe_name
                << " && smoothing == " << (s.smoothing ? "true" : "false") << ") return " << s.name << ";\n";
        out << "    return {};\n}\n";
        if (!out) {
            std::cerr << "vnwavetables: cannot write " << partial << "\n";
            return 1;
        }
    }
    std::error_code error;
    std::filesystem::rename(partial, target, error);
    if (error) {
        std::cerr << "vnwavetables: cannot write " << target << ": " << error.message() << "\n";
        return 1;
    }
    return 0;
}
