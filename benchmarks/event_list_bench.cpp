// Posting and consuming timed events: the steady state of a module that gets
// a few events per sub-block.
#include <benchmark/benchmark.h>

#include "engine/EventProcessor.h"

namespace {

// Events due after all queued ones (the common case), then consumed.
void BM_EventPostAndConsume(benchmark::State& state)
{
    const auto queued = static_cast<int>(state.range(0));
    EventProcessor p;
    uint32_t t = 0;
    for (int i = 0; i < queued; ++i) p.AddEvent(new VarnolaEvent(t++, UET_EVENT_MIDI));
    for (auto _ : state) {
        p.AddEvent(new VarnolaEvent(t++, UET_EVENT_MIDI));
        delete p.RemoveHead();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EventPostAndConsume)->Arg(0)->Arg(8)->Arg(64);

// Pin values for several pins at one instant: sorted by pin, one per pin.
void BM_EventPinValuesAtOneInstant(benchmark::State& state)
{
    const auto pins = static_cast<int>(state.range(0));
    EventProcessor p;
    uint32_t t = 0;
    for (auto _ : state) {
        for (int pin = pins - 1; pin >= 0; --pin) p.AddEvent(new VarnolaEvent(t, UET_EVENT_SETPIN, pin, 4));
        for (int pin = 0; pin < pins; ++pin) p.AddEvent(new VarnolaEvent(t, UET_EVENT_SETPIN, pin, 4));  // replaces
        p.ClearEvents();
        ++t;
    }
    state.SetItemsProcessed(state.iterations() * pins * 2);
}
BENCHMARK(BM_EventPinValuesAtOneInstant)->Arg(4)->Arg(16);

}  // namespace
