/*
 * Passes program choices, refresh requests and parameter changes from the patch on to the plug-in
 * object, when there is one.
 */
#include "shell/PluginPatchServices.h"

#include "shell/PluginProject.h"

void PluginPatchServices::SetPluginCurrentProgram(int32_t program)
{
    if (plugin_) plugin_->SetPluginCurrentProgram(program);
}

void PluginPatchServices::RequestHostRefresh()
{
    if (plugin_) plugin_->RequestHostRefresh();
}

// A negative host index marks a parameter that is not exported, so its change stops here.
void PluginPatchServices::OnPatchParameterChanged(PatchParameter_base* parameter, int32_t hostIndex, float normalized,
                                                  ParameterChangeOrigin origin)
{
    // The plug-in's parameter decides whether the host hears of it.
    if (plugin_ && parameter && hostIndex >= 0) plugin_->OnPatchParameterChanged(hostIndex, normalized, origin);
}
