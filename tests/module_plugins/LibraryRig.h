#pragma once
// The modules of the build's module libraries in the headless engine, for
// their tests: a module made through the real registry, and the stream
// states an output sends, as a module wired behind it receives them.
#include <cstdint>
#include <vector>

#include "engine/ug_base.h"
#include "engine/ug_vst_out.h"
#include "registry/ModuleRegistry.h"
#include "registry/Module_Info.h"
#include "testkit/ChannelRig.h"
#include "testkit/ModuleLibraries.h"
#include "testkit/TestModules.h"

namespace library_test {

// A new processing object of a library type; null when it is not there.
inline ug_base* MakeModule(const char16_t* id)
{
    vn::testkit::RegisterBuiltModuleLibraries();
    Module_Info* info = LookupModuleInfo(id);
    return info ? info->CreateDspObject() : nullptr;
}

// One state an output sent: the clock it arrived at and the state.
struct StateReport {
    uint32_t clock;
    int state;
    bool operator==(const StateReport&) const = default;
};

// A probe behind output `pin` of the rig's module (before Start).
inline ug_test_probe* WatchStates(vn::testkit::ChannelRig& rig, int pin)
{
    auto* probe = rig.h.Add(new ug_test_probe());
    rig.h.Connect(rig.module, pin, probe, ug_test_probe::PN_IN);
    return probe;
}

// The states the probe received since the last call, in order.
inline std::vector<StateReport> TakeStates(ug_test_probe& probe)
{
    std::vector<StateReport> states;
    for (const ug_test_probe::Entry& e : probe.log)
        if (e.kind == 's') states.push_back({e.clock, e.b});
    probe.log.clear();
    return states;
}

// A new value for a value input, as the engine sends a changed value: at
// the rig's next sample unless a clock is given.
inline void QueueEnum(vn::testkit::ChannelRig& rig, int pin, int16_t value)
{
    rig.module->QueuePinEvent(rig.h.VstOut()->sample_clock, pin, DT_ENUM, &value, static_cast<int>(sizeof value));
}
inline void QueueFloat(vn::testkit::ChannelRig& rig, int pin, float value)
{
    rig.module->QueuePinEvent(rig.h.VstOut()->sample_clock, pin, DT_FLOAT, &value, static_cast<int>(sizeof value));
}

}  // namespace library_test
