// vnproject: writes the project archive of a JSON project description for
// vnpack, and lists the module types a description can use. See
// kVnprojectUsage and kDescriptionHelp.

#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>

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

int Build(const vnproject::Options& o)
{
    const std::filesystem::path path(o.description);
    std::string error;
    const auto size = vn::win::FileExists(path) ? vn::win::FileSize(path, &error) : std::nullopt;
    if (!size) {
        std::cerr << "vnproject: cannot read " << o.description << ": "
                  << (error.empty() ? "there is no such file" : error) << "\n";
        return 1;
    }
    if (*size > kMaxDescriptionBytes) {
        std::cerr << "vnproject: " << o.description << " is larger than 64 MB\n";
        return 1;
    }
    const auto text = vn::win::ReadWholeFile(path, &error);
    if (!text) {
        std::cerr << "vnproject: cannot read " << o.description << ": " << error << "\n";
        return 1;
    }
    std::vector<std::uint8_t> archive;
    try {
        const vnproject::JsonValue description =
            vnproject::ReadJson(std::string_view(reinterpret_cast<const char*>(text->data()), text->size()));
        StartUpGlobals();
        archive = vnproject::BuildProjectArchive(description, path.parent_path());
    } catch (const vnproject::DescriptionError& e) {
        std::cerr << "vnproject: " << o.description;
        if (e.At().line > 0) std::cerr << ":" << e.At().line << ":" << e.At().column;
        std::cerr << ": " << e.what() << "\n";
        return 1;
    }
    if (!vn::win::WriteWholeFile(o.out, archive, &error)) {
        std::cerr << "vnproject: cannot write " << o.out << ": " << error << "\n";
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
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
    try {
        if (options.command == vnproject::Options::Command::ListModules) {
            StartUpGlobals();
            std::cout << vnproject::ListModuleTypes(ModuleRegistry::Instance());
            return 0;
        }
        return Build(options);
    } catch (const std::exception& e) {
        std::cerr << "vnproject: " << e.what() << "\n";
    } catch (...) {
        std::cerr << "vnproject: the project cannot be made\n";
    }
    return 1;
}
