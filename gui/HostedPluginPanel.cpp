#include "gui/HostedPluginPanel.h"

#include "document/Ctl_VST_Plugin.h"
#include "gui/CControlClient_vst2.h"
#include "gui/CVisualOb.h"

namespace {

class HostedPluginPanelBuilder final : public HostedPluginPanels {
public:
    void BuildPanelView(Ctl_VST_Plugin& module, CVisualOb& host) override
    {
        LoadedVstPlugin& plugin = module.Plugin();
        // The table of parameters for plug-ins without an editor is not
        // built yet: they get no panel.
        if (!plugin.IsLoaded() || !plugin.HasEditor()) return;
        host.AddOwnedChild(new CControlClient_vst2(&plugin));
    }
};

}  // namespace

HostedPluginPanels& GetHostedPluginPanelBuilder()
{
    static HostedPluginPanelBuilder builder;
    return builder;
}
