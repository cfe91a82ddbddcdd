#pragma once
// Command line of vnproject.

#include <string>
#include <vector>

namespace vnproject {

struct Options {
    enum class Command { Build, ListModules };
    Command command = Command::Build;
    std::string description;  // Build: the JSON description
    std::string out;          // Build: the project archive to write
    bool quiet = false;       // Build: no report of the boundary pins made
    // ListModules: module libraries and descriptions whose libraries are
    // listed; none: the built-in types.
    std::vector<std::string> sources;
};

extern const char* const kVnprojectUsage;

// Answers false with error set for a bad command line (--help is the
// caller's: it is no error).
bool ParseOptions(int argc, char** argv, Options& options, std::string& error);

}  // namespace vnproject
