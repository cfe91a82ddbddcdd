#pragma once
// What the hosted VST module needs of the panel layer to build its panel
// view: the plug-in's own editor, or a table of its parameters. The panel
// layer installs it at start-up; without one (processing-only uses) the
// module builds no panel. GUI thread only.
class CVisualOb;
class Ctl_VST_Plugin;

class HostedPluginPanels {
public:
    // The view inside host, owned by it.
    virtual void BuildPanelView(Ctl_VST_Plugin& module, CVisualOb& host) = 0;

protected:
    ~HostedPluginPanels() = default;
};

// Not owned; null uninstalls.
void SetHostedPluginPanels(HostedPluginPanels* panels) noexcept;
HostedPluginPanels* GetHostedPluginPanels() noexcept;
