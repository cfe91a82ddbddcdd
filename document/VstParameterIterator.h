#pragma once
// Walks a hosted-plug-in module's parameters for a GUI client: the plug-in's
// own, by index, then the five program parameters. Deleted by its Release.
// GUI thread; the module must not load another plug-in during a walk.
#include <cstdint>

#include "parameters/IGuiHostParameter.h"

class Ctl_VST_Plugin;

class VstParameterIterator final : public IGuiHostParameterIterator {
public:
    explicit VstParameterIterator(Ctl_VST_Plugin* owner) : owner_(owner) {}

    int32_t First() override;
    int32_t Next() override;
    int32_t IsDone(bool& done) override;
    int32_t Current(IGuiHostParameter*& parameter) override;
    int32_t Release() override;

private:
    Ctl_VST_Plugin* owner_;  // not owned
    int32_t current_ = -1;   // a handle; -1 before the first and past the end
};
