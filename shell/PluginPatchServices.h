#pragma once
// The services of a container whose patch memory the plug-in object
// exports: as the container's, and parameter changes and program choices
// of the patch go on to the plug-in object. GUI thread only.
#include "parameters/ContainerPatchServices.h"

class PluginProjectServices;

class PluginPatchServices final : public ContainerPatchServices {
public:
    // Neither owned; plugin may be null (then nothing goes on).
    PluginPatchServices(CContainer* container, PluginProjectServices* plugin)
        : ContainerPatchServices(container), plugin_(plugin)
    {}

    void SetPluginCurrentProgram(int32_t program) override;
    void RequestHostRefresh() override;
    void OnPatchParameterChanged(PatchParameter_base* parameter, int32_t hostIndex, float normalized,
                                 ParameterChangeOrigin origin) override;

private:
    PluginProjectServices* plugin_;
};
