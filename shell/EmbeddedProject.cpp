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

std::unique_ptr<PluginProject> OpenEmbeddedProject(CVarnolaAppBase* app, std::u16string& error)
{
    ProjectResource resource = FindProjectResource();
    if (resource.status != ProjectResourceStatus::Found) {
        error = u"The plug-in holds no project: " + CString::FromUtf8(resource.error).str();
        return nullptr;
    }
    UnscrambleProject(resource.bytes.data(), resource.bytes.size());
    return OpenProjectBytes(resource.bytes, app, error);
}
