// vnproject's description reader: any text gives a project archive or a
// description error with its place.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "shell/Startup.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tools/vnproject/JsonTree.h"
#include "tools/vnproject/ProjectDescription.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = [] {
        vn::fuzz::QuietMessages();
        StartUpGlobals();
        return true;
    }();
    (void)started;
    try {
        const vnproject::JsonValue description =
            vnproject::ReadJson(std::string_view(reinterpret_cast<const char*>(data), size));
        // Embedded files are looked for in a folder that does not exist.
        vnproject::BuildProjectArchive(description, "/nonexistent/vn-fuzz");
    } catch (const vnproject::DescriptionError&) {}
    return 0;
}
