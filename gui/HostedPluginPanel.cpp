/*
 * Builds the panel of a module that hosts a VST plug-in: nothing while no plug-in is loaded, the
 * plug-in's own editor if it has one, otherwise a parameter table. The table sits in a scroller
 * inside an automation decorator, and a program selector among its items is bound to the module's
 * program parameters.
 */
#include "gui/HostedPluginPanel.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "document/Ctl_VST_Plugin.h"
#include "engine/PinDescription.h"
#include "gui/CControlClient_vst2.h"
#include "gui/CPatchSelDecorator.h"
#include "gui/CVisualOb.h"
#include "gui/ControlClient_automation2.h"
#include "gui/PatchAutomationDecorator_ui.h"
#include "gui/ScrollDecorator.h"
#include "gui/VisualFlags.h"
#include "parameters/GuiPatchAutomator.h"

namespace {

// The module's program parameters, by host-control id from 10000 on.
constexpr std::u16string_view kHostControls[] = {u"Program", u"ProgramName", u"ProgramNamesList", u"MidiChannelIn",
                                                 u"PatchCommands"};
// Added to a name's position in kHostControls, so the order of that array fixes the ids:
// MidiChannelIn, at position 3, is 10003.
constexpr int32_t kFirstHostControl = 10000;

// Each host-connected pin of the selector to its program parameter's field.
void BindHostControls(CPatchSelDecorator& selector, GuiPatchAutomator& automator)
{
    for (int index = 0; index < CPatchSelDecorator::kPinCount; ++index) {
        PinDescription pin;
        if (!CPatchSelDecorator::GetPinInfo(index, &pin) || !(pin.flags & IO_HOST_CONNECT)) continue;
        const auto* at = std::find(std::begin(kHostControls), std::end(kHostControls), pin.name);
        // A host-connected pin with a name outside the list stays unbound.
        if (at == std::end(kHostControls)) continue;
        const std::u16string_view notes = pin.notes ? pin.notes : u"";
        // Missing or other notes select the plain value.
        const int32_t field = notes == u"{FT_ENUM_LIST}"    ? FT_ENUM_LIST
                              : notes == u"{FT_SHORT_NAME}" ? FT_SHORT_NAME
                                                            : FT_VALUE;
        automator.BindParameterField(kFirstHostControl + static_cast<int32_t>(at - std::begin(kHostControls)), field,
                                     selector.GetPin(index), false);
    }
}

class HostedPluginPanelBuilder final : public HostedPluginPanels {
public:
    void BuildPanelView(Ctl_VST_Plugin& module, CVisualOb& host) override
    {
        LoadedVstPlugin& plugin = module.Plugin();
        if (!plugin.IsLoaded()) return;
        if (plugin.HasEditor()) {
            host.AddOwnedChild(new CControlClient_vst2(&plugin));
            return;
        }
        // Without an editor: the table of the plug-in's parameters, scrolled,
        // under the automation of the module's own parameter host.
        auto* decorator = new PatchAutomationDecorator_ui(&module);
        decorator->SetFlag(VOF_OWNED, true);
        // The tree is joined from the top down: each parent is attached before it receives its own
        // child.
        host.AddOwnedChild(decorator);
        auto* scroll = new ScrollDecorator;
        scroll->SetSizingMode(ScrollDecorator::kAutomationTable);
        decorator->AddOwnedChild(scroll);
        auto* table = new ControlClient_automation2(new GuiPatchAutomator(&module), module.GetHandle(), true);
        scroll->AddOwnedChild(table);
        // The program selector draws nothing: it sits among the table's
        // invisible helpers.
        auto* selector = new CPatchSelDecorator;
        table->AddItem(selector, 0, ControlClient_automation2::kHiConverterColumn);
        // Without an automator the table is still built and the selector's pins stay unbound.
        if (GuiPatchAutomator* automator = decorator->GetAutomator()) BindHostControls(*selector, *automator);
    }
};

}  // namespace

HostedPluginPanels& GetHostedPluginPanelBuilder()
{
    // Made at the first call and shared by all callers, who must not delete it; it holds no data
    // of its own.
    static HostedPluginPanelBuilder builder;
    return builder;
}
