// vnproject: writes the project archive of a JSON project description for
// vnpack, and lists the module types a description can use. See
// kVnprojectUsage and kDescriptionHelp.

#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "JsonTree.h"
#include "ModuleListing.h"
#include "Options.h"
#include "ProjectDescription.h"
#include "SkinDescription.h"
#include "platform/win/Files.h"
#include "registry/ModuleRegistry.h"
#include "shell/Startup.h"

namespace {

// A description is text written by hand; anything this large is a mistake.
constexpr std::uint64_t kMaxDescriptionBytes = std::uint64_t{64} << 20;

void ReportDescriptionError(const std::string& file, const vnproject::DescriptionError& e)
{
    std::cerr << "vnproject: " << file;
    if (e.At().line > 0) std::cerr << ":" << e.At().line << ":" << e.At().column;
    std::cerr << ": " << e.what() << "\n";
}

// The description's text as JSON; null after telling why not.
std::optional<vnproject::JsonValue> ReadDescription(const std::string& file)
{
    const std::filesystem::path path(file);
    std::string error;
    // The size is asked only of a file that exists, so an empty error after a failure means the
    // file is absent, and the message below relies on that.
    const auto size = vn::win::FileExists(path) ? vn::win::FileSize(path, &error) : std::nullopt;
    if (!size) {
        std::cerr << "vnproject: cannot read " << file << ": " << (error.empty() ? "there is no such file" : error)
                  << "\n";
        return std::nullopt;
    }
    // Checked before the read, so an oversized file is never loaded into memory. Exactly 67108864
    // bytes still passes.
    if (*size > kMaxDescriptionBytes) {
        std::cerr << "vnproject: " << file << " is larger than 64 MB\n";
        return std::nullopt;
    }
    const auto text = vn::win::ReadWholeFile(path, &error);
    if (!text) {
        std::cerr << "vnproject: cannot read " << file << ": " << error << "\n";
        return std::nullopt;
    }
    try {
        // The length goes along with the bytes, so the text needs no terminating zero.
        return vnproject::ReadJson(std::string_view(reinterpret_cast<const char*>(text->data()), text->size()));
    } catch (const vnproject::DescriptionError& e) {
        ReportDescriptionError(file, e);
    }
    // Reached only after a parse fault that the handler has already reported.
    return std::nullopt;
}

// Answers the exit status: 0 once the archive is written, else 1 after a message. The archive is
// built whole in memory before the output is opened, so a fault in the description leaves an
// earlier output file as it was.
int Build(const vnproject::Options& o)
{
    const std::optional<vnproject::JsonValue> description = ReadDescription(o.description);
    if (!description) return 1;
    std::vector<std::uint8_t> archive;
    std::string boundary_pins;
    // Only faults of the description are caught here, since they carry a place to report; other
    // exceptions go on to main.
    try {
        StartUpGlobals();
        // The description's own folder goes along as the base: "songs" for songs/a.json, an empty
        // path for a bare a.json.
        archive = vnproject::BuildProjectArchive(*description, std::filesystem::path(o.description).parent_path(),
                                                 o.quiet ? nullptr : &boundary_pins);
    } catch (const vnproject::DescriptionError& e) {
        ReportDescriptionError(o.description, e);
        return 1;
    }
    std::string error;
    if (!vn::win::WriteWholeFile(o.out, archive, &error)) {
        std::cerr << "vnproject: cannot write " << o.out << ": " << error << "\n";
        return 1;
    }
    // Printed only after the write succeeded; with quiet the string was never handed over and is
    // still empty.
    std::cout << boundary_pins;
    return 0;
}

// The module libraries that the command line names, by themselves or in
// the "files" of descriptions; null after telling why not.
std::optional<std::vector<vnproject::CarriedFile>> LibrariesOf(const std::vector<std::string>& sources)
{
    std::vector<vnproject::CarriedFile> libraries;
    std::set<std::filesystem::path> seen;
    const auto add = [&](vnproject::CarriedFile library) {
        // The key is the absolute path with "." and ".." folded, so lib/../a.vnm and a.vnm count
        // once. The folding is purely textual: two links to one file stay two entries. The first
        // mention wins and keeps its place in the order.
        if (seen.insert(std::filesystem::absolute(library.file).lexically_normal()).second)
            libraries.push_back(std::move(library));
    };
    for (const std::string& source : sources) {
        const std::filesystem::path path(source);
        // The file name alone decides: a library's name is taken as it stands, and everything else
        // is read as a JSON description.
        if (vnproject::IsModuleLibraryName(path.filename().string())) {
            if (!vn::win::FileExists(path)) {
                std::cerr << "vnproject: cannot read " << source << ": there is no such file\n";
                return std::nullopt;
            }
            add({path, path.filename().string()});
            continue;
        }
        const std::optional<vnproject::JsonValue> description = ReadDescription(source);
        if (!description) return std::nullopt;
        try {
            const std::vector<vnproject::CarriedFile> carried =
                vnproject::CarriedModuleLibraries(*description, path.parent_path());
            // A description without libraries is an error here, so that a request for its types
            // does not end in silent, empty output.
            if (carried.empty()) {
                std::cerr << "vnproject: " << source << " carries no module library (.vnm, .vnp) in its \"files\"\n";
                return std::nullopt;
            }
            for (const vnproject::CarriedFile& library : carried) add(library);
        } catch (const vnproject::DescriptionError& e) {
            ReportDescriptionError(source, e);
            return std::nullopt;
        }
    }
    return libraries;
}

// Without sources it lists every registry entry; with sources, only the types of the named
// libraries. All sources are resolved before the first library is registered, so one bad source
// ends the run with nothing listed.
int ListModules(const vnproject::Options& o)
{
    StartUpGlobals();
    ModuleRegistry& registry = ModuleRegistry::Instance();
    if (o.sources.empty()) {
        const std::vector<Module_Info*> entries = registry.Entries();
        // A vector of plain pointers does not convert to a vector of const pointers, so a new one
        // is made from the range.
        std::cout << vnproject::ListModuleTypes(std::vector<const Module_Info*>(entries.begin(), entries.end()));
        return 0;
    }
    const std::optional<std::vector<vnproject::CarriedFile>> libraries = LibrariesOf(o.sources);
    if (!libraries) return 1;
    int status = 0;
    for (const vnproject::CarriedFile& library : *libraries) {
        // Why a library gives no type was told by the registry already.
        vnproject::RegisterCarriedFile(library);
        // Asked after the registration above, because the registry is searched for types by the
        // library's file.
        const std::vector<const Module_Info*> types = vnproject::LibraryTypes(registry, library.file);
        if (types.empty()) {
            std::cerr << "vnproject: the module library " << library.file.string() << " gives no module type\n";
            // One library without types does not stop the others; it only makes the final exit
            // status 1.
            status = 1;
        }
        std::cout << vnproject::ListModuleTypes(types);
    }
    return status;
}

}  // namespace

// Exit status: 0 for success or help, 1 when the work fails, 2 when the command line is wrong.
int main(int argc, char** argv)
{
    // Help is looked for before the options are parsed, so it needs no otherwise valid command
    // line. It counts only as the first argument.
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::cout << vnproject::kVnprojectUsage << "\n" << vnproject::kDescriptionHelp << vnproject::kSkinsHelp;
        return 0;
    }
    vnproject::Options options;
    std::string error;
    if (!vnproject::ParseOptions(argc, argv, options, error)) {
        std::cerr << "vnproject: " << error << "\n" << vnproject::kVnprojectUsage;
        return 2;
    }
    // Last stop for exceptions that Build and ListModules let through; both handlers fall out to
    // the status 1 below.
    try {
        if (options.command == vnproject::Options::Command::ListModules) return ListModules(options);
        return Build(options);
    } catch (const std::exception& e) {
        std::cerr << "vnproject: " << e.what() << "\n";
    } catch (...) {
        std::cerr << "vnproject: the project cannot be made\n";
    }
    return 1;
}
