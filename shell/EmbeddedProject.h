#pragma once
// Opening the project embedded in the plug-in's own library file.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CVarnolaAppBase;
class PluginProject;

// The unscrambled archive of the library that holds this code, read from its
// file on first use and shared, unchanged, by every instance of the process.
struct EmbeddedArchive {
    bool found = false;
    std::string library;         // the library file it was read from (may be empty)
    std::vector<uint8_t> bytes;  // the archive (not scrambled)
};
const EmbeddedArchive& OwnEmbeddedArchive();

// The project of the library that holds this code; null when it has none
// or it cannot be read. The document reports that itself, as for a library
// opened by name; error is set only for a failure it did not report. app
// (not owned) receives the project's embedded files.
std::unique_ptr<PluginProject> OpenEmbeddedProject(CVarnolaAppBase* app, std::u16string& error);
// The project document from archive bytes (not scrambled); library names
// the plug-in in the document's messages.
std::unique_ptr<PluginProject> OpenProjectBytes(const std::vector<uint8_t>& bytes, CVarnolaAppBase* app,
                                                std::u16string& error, const std::string& library = "vn_vst");
