// vnproject OUT [--name TEXT] [--id ABCD] [--vendor TEXT] [--product TEXT]
//           [--programs N] [--synth] [--editor WxH]
// Writes a project archive with an empty patch: the root container "Main"
// holding one container "Patch". vnpack embeds the file into a copy of the
// engine library.

#include "document/CContainer.h"
#include "document/DocumentRecord.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CMemFile.h"
#include "platform/win/Files.h"
#include "registry/Module_Info.h"
#include "registry/ModuleRegistry.h"
#include "shell/Startup.h"

#include <charconv>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

namespace {

int Usage()
{
    std::fprintf(stderr,
                 "usage: vnproject OUT [--name TEXT] [--id ABCD] [--vendor TEXT] [--product TEXT]\n"
                 "                 [--programs N] [--synth] [--editor WxH]\n");
    return 2;
}

bool ParseInt(std::string_view text, int32_t& value)
{
    const char* end = text.data() + text.size();
    auto [at, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && at == end;
}

int Fail(const std::string& why)
{
    std::fprintf(stderr, "vnproject: %s\n", why.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage();
    DocumentSettings settings;
    settings.projectName = u"Project";
    settings.uniqueId = u"VNpr";
    settings.canMono = true;
    settings.optionB = true;
    settings.programCount = 16;
    settings.editorWidth = 400;
    settings.editorHeight = 300;
    const std::string out = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string_view option = argv[i];
        const bool hasValue = i + 1 < argc;
        if (option == "--synth") {
            settings.pluginFlags |= PROJECT_IS_SYNTH;
        } else if (!hasValue) {
            return Usage();
        } else if (option == "--name") {
            settings.projectName = CString(std::string_view(argv[++i]));
        } else if (option == "--id") {
            settings.uniqueId = CString(std::string_view(argv[++i]));
        } else if (option == "--vendor") {
            settings.vendorText = CString(std::string_view(argv[++i]));
        } else if (option == "--product") {
            settings.productText = CString(std::string_view(argv[++i]));
        } else if (option == "--programs") {
            if (!ParseInt(argv[++i], settings.programCount) || settings.programCount < 1)
                return Fail("--programs takes a positive number");
        } else if (option == "--editor") {
            const std::string_view size = argv[++i];
            const auto x = size.find('x');
            if (x == std::string_view::npos || !ParseInt(size.substr(0, x), settings.editorWidth) ||
                !ParseInt(size.substr(x + 1), settings.editorHeight))
                return Fail("--editor takes WIDTHxHEIGHT");
        } else {
            return Usage();
        }
    }

    try {
        StartUpGlobals();
        ModuleRegistry& registry = ModuleRegistry::Instance();
        std::unique_ptr<CUG> root(registry.CreateDocObject(CString(u"Container")));
        std::unique_ptr<CUG> patch(registry.CreateDocObject(CString(u"Container")));
        auto* rootContainer = dynamic_cast<CContainer*>(root.get());
        auto* patchContainer = dynamic_cast<CContainer*>(patch.get());
        if (!rootContainer || !patchContainer)
            return Fail("the module type \"Container\" is not registered");
        rootContainer->SetTitle(CString(u"Main"));
        patchContainer->SetTitle(CString(u"Patch"));
        rootContainer->AddChild(patch.release());

        CMemFile file;
        {
            CArchive ar(&file, CArchive::store);
            // Both containers share the one type record.
            WriteProjectArchive(ar, settings, CObList{}, rootContainer, {rootContainer->GetType()});
            ar.Close();
        }
        std::string error;
        if (!vn::win::WriteWholeFile(out, file.GetBytes(), &error))
            return Fail("cannot write " + out + ": " + error);
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
    return 0;
}
