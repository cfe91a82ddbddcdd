#include "shell/EmbeddedProject.h"

#include "platform/mfc/CException.h"
#include "platform/resource/ProjectResource.h"
#include "platform/resource/ProjectScramble.h"
#include "engine/FourCharCode.h"
#include "shell/DocumentProject.h"
#include "shell/EffectProject.h"

std::unique_ptr<PluginProject> OpenProjectBytes(const std::vector<uint8_t>& bytes, CVarnolaAppBase* app,
                                                std::u16string& error)
{
    constexpr int32_t kRecordMagic = MakeFourCC("VnEP");
    int32_t magic = 0;
    if (bytes.size() >= 4) magic = static_cast<int32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24);
    if (magic != kRecordMagic) {
        // The document reports its own failures.
        try {
            if (auto project = DocumentProject::Read(bytes, app)) return project;
            error = u"The project in the plug-in cannot be used.";
        } catch (...) {
            error = u"The project in the plug-in cannot be read.";
        }
        return nullptr;
    }
    try {
        return std::make_unique<EffectProject>(EffectProjectRecord::Load(bytes));
    } catch (const CArchiveException&) {
        error = u"The project in the plug-in is damaged.";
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
