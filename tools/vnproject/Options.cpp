/*
 * Sorts the command line into options and file names in one pass, then decides by --modules which
 * command it is and checks the number of files for it. Fields of the result are set along the way,
 * so after a false answer only the error text is of use.
 */
#include "Options.h"

#include <vector>

namespace vnproject {

const char* const kVnprojectUsage = R"(usage:
  vnproject [--quiet] DESCRIPTION.json OUT
      Reads the project that DESCRIPTION.json describes and writes its
      project archive to OUT, whole or not at all; vnpack embeds it into
      the plug-in. Errors name the line and column of the description.
      Then lists the boundary pins each container got (name, direction,
      kind): a misspelt pin name shows up as a pin of its own. --quiet
      leaves that list out.
  vnproject --modules
      Lists every built-in module type: its ID, its name and group where
      the type has them (most built-in types have neither), and each pin
      with its direction, data type, default and choices.
  vnproject --modules FILE...
      The same for the types of module libraries: each FILE is a library
      (.vnm, .vnp) or a description whose "files" carry libraries. A
      description names a library's types by the ID listed here.
  vnproject --help
      Prints this text and the description format.

Errors are reported on standard error with a non-zero exit status.
)";

bool ParseOptions(int argc, char** argv, Options& o, std::string& error)
{
    // Skips the program name, so argc must be at least 1.
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::vector<std::string> files;
    bool modules = false;
    for (const std::string& a : args) {
        if (a == "--modules") {
            modules = true;
        } else if (a == "--quiet") {
            o.quiet = true;
        } else if (a.size() > 1 && a[0] == '-') {
            // A lone "-" has no second character and counts as a file name. --help would end here
            // too, so the caller must look for it first.
            error = "unknown option '" + a + "'";
            return false;
        } else {
            files.push_back(a);
        }
    }
    // Decided after the loop, so --modules may stand before or after its files.
    if (modules) {
        if (o.quiet) {
            error = "--quiet belongs to building a description, not to --modules";
            return false;
        }
        o.command = Options::Command::ListModules;
        o.sources = files;
        return true;
    }
    if (files.empty()) {
        error = "no description given";
        return false;
    }
    if (files.size() == 1) {
        error = "no output file given";
        return false;
    }
    // Names the first argument that is too many: the third file.
    if (files.size() > 2) {
        error = "too many arguments ('" + files[2] + "')";
        return false;
    }
    o.command = Options::Command::Build;
    o.description = files[0];
    o.out = files[1];
    return true;
}

}  // namespace vnproject
