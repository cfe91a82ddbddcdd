/*
 * Turns the project archive carried in the plug-in's library into a playable project.
 * OpenEmbeddedProject takes the archive cached by OwnEmbeddedArchive and passes it to
 * OpenProjectBytes, which lets DocumentProject read it. A null result with no error text means the
 * failure was already reported to the user.
 */
#include "shell/EmbeddedProject.h"

#include <new>

#include "platform/resource/ProjectResource.h"
#include "platform/resource/ProjectScramble.h"
#include "shell/CVarnolaDocVST.h"
#include "shell/DocumentProject.h"

std::unique_ptr<PluginProject> OpenProjectBytes(const std::vector<uint8_t>& bytes, CVarnolaAppBase* app,
                                                std::u16string& error, const std::string& library)
{
    try {
        bool reported = false;
        if (auto project = DocumentProject::Read(bytes, app, library, reported)) return project;
        // The document shows its own failures; only what it did not say is left.
        if (!reported) error = u"The project in the plug-in has no patch to play.";
    } catch (const std::bad_alloc&) {
        error = u"Not enough memory to open the project.";
    } catch (...) {
        error = u"The project in the plug-in cannot be read.";
    }
    return nullptr;
}

const EmbeddedArchive& OwnEmbeddedArchive()
{
    // Read and unscrambled once per process; every instance then reads the
    // same immutable bytes (a static's first use is thread-safe).
    static const EmbeddedArchive archive = [] {
        EmbeddedArchive a;
        ProjectResource resource = FindProjectResource();
        // Set before the status check, so a missing project can still be reported under the
        // library's path.
        a.library = resource.libraryPath;
        a.found = resource.status == ProjectResourceStatus::Found;
        if (!a.found) return a;
        // Works in place on the resource's buffer, so it must come before the move below takes
        // that buffer away.
        UnscrambleProject(resource.bytes.data(), resource.bytes.size());
        a.bytes = std::move(resource.bytes);
        return a;
    }();
    return archive;
}

std::unique_ptr<PluginProject> OpenEmbeddedProject(CVarnolaAppBase* app, std::u16string& error)
{
    const EmbeddedArchive& archive = OwnEmbeddedArchive();
    // The path can be empty whether or not a project was found; the messages then need some name
    // to show.
    const std::string library = archive.library.empty() ? std::string("vn_vst") : archive.library;
    if (!archive.found) {
        CVarnolaDocVST::ReportMissingProject(library);
        return nullptr;
    }
    return OpenProjectBytes(archive.bytes, app, error, library);
}
