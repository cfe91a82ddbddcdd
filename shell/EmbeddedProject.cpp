#include "shell/EmbeddedProject.h"

#include <new>

#include "platform/resource/ProjectResource.h"
#include "platform/resource/ProjectScramble.h"
#include "shell/DocumentProject.h"

std::unique_ptr<PluginProject> OpenProjectBytes(const std::vector<uint8_t>& bytes, CVarnolaAppBase* app,
                                                std::u16string& error)
{
    // The document reports its own failures.
    try {
        if (auto project = DocumentProject::Read(bytes, app)) return project;
        error = u"The project in the plug-in cannot be used.";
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
        a.found = resource.status == ProjectResourceStatus::Found;
        if (!a.found) {
            a.error = u"The plug-in holds no project: " + CString::FromUtf8(resource.error).str();
            return a;
        }
        UnscrambleProject(resource.bytes.data(), resource.bytes.size());
        a.bytes = std::move(resource.bytes);
        return a;
    }();
    return archive;
}

std::unique_ptr<PluginProject> OpenEmbeddedProject(CVarnolaAppBase* app, std::u16string& error)
{
    const EmbeddedArchive& archive = OwnEmbeddedArchive();
    if (!archive.found) {
        error = archive.error;
        return nullptr;
    }
    return OpenProjectBytes(archive.bytes, app, error);
}
