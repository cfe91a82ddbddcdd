#include "shell/Startup.h"

#include <mutex>

#include "document/CPlugin.h"
#include "document/CUG.h"
#include "document/CreateUg2DocObject.h"
#include "document/PlugDescriptionDecorator.h"
#include "document/ProjectSkins.h"
#include "gui/ContainerPanelBuilder.h"
#include "gui/GammaTables.h"
#include "gui/HostedPluginPanel.h"
#include "gui/OwnerDrawnServices.h"
#include "gui/PanelDialogs.h"
#include "gui/PanelObjectRegistry.h"
#include "gui/ProgramImages.h"
#include "gui/SkinList.h"
#include "gui/ui_plugin3.h"
#include "gui/ui_plugin3_hwnd.h"
#include "gui/vnm_gui_placeholder.h"
#include "platform/mfc/CObject.h"
#include "registry/DocumentFactories.h"
#include "registry/ModuleFileNames.h"
#include "registry/ModuleRegistry.h"
#include "registry/MpGuiPart.h"
#include "shell/BuiltInModules.h"
#include "shell/BuiltInPanelObjects.h"
#include "shell/DocumentClasses.h"
#include "shell/PluginFiles.h"

namespace {
// Library file names of module types resolve as the application resolves
// every relative file name.
CString ResolveInDataFolder(const CString& name, const CString& default_extension)
{
    return ResolveFilename(name, default_extension, GetPluginDataFolder());
}

// A module type that has graphics but no panel class shows the placeholder.
CObject* MakeGuiPlaceholder(Module_Info3*)
{
    return new vnm_gui_placeholder;
}
}  // namespace

void StartUpGlobals()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Process-wide tables first: statics are destroyed in reverse, so
        // these outlive everything that is registered in them.
        (void)CClassRegistry::Global();
        PrepareDescriptionClaims();
        RegisterDocumentClasses();
        // Blends need their tables before any panel paints; projects read
        // their skins into the one skin list.
        InitGammaTables();
        SetProjectSkins(&GetSkinList());
        // Skin folders on disk (images a project does not carry, "global.txt").
        GetSkinList().SetRootFolder(GetPluginDataFolder() + CString(u"skins/"));
        SetDefaultDocumentFactories({&CUG::CreateInstance, &CreateUg2DocObject, &CPlugin::CreateInstance,
                                     &CPlugin2::CreateInstance, &CreateUg2DocObject});
        SetModuleFileResolver(&ResolveInDataFolder);
        SetMpGuiFactories({&ui_plugin3::Create, &ui_plugin3_hwnd::Create, &MakeGuiPlaceholder});
        RegisterBuiltInModules(ModuleRegistry::Instance());
        RegisterBuiltInPanelObjects(PanelObjectRegistry::Instance());
        SetDialogService(&GetPanelDialogs());
        SetOwnerDrawnPanels(&GetOwnerDrawnServices());
        SetHostedPluginPanels(&GetHostedPluginPanelBuilder());
        // Containers build their panels through the panel layer.
        InstallContainerPanelBuilder();
        RegisterPanelResources();
    });
}
