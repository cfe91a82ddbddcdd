// Cost per sample of a chain of 50 control-voltage modules (arithmetic,
// logic, switching, pan and cross-fade, counters), each fed by the one
// before and, on its other inputs, by a shared source. Streaming: the
// source streams, so every module runs its per-sample routine. Asleep: the
// source holds still, so after a block every module sleeps and only the
// source and the engine's block loop remain. "engine only" is that source
// alone, to subtract.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/UPlug.h"
#include "platform/text/CString.h"
#include "registry/ModuleRegistry.h"
#include "registry/Module_Info.h"
#include "testkit/EngineHarness.h"
#include "testkit/TestModules.h"

namespace {

constexpr float kRate = 44100.0f;
constexpr int kBlock = 64;
constexpr int kChainLength = 50;
constexpr int kWarmUpBlocks = 8;

struct Link {
    const char16_t* id;
    int extra = 0;  // copies of a duplicated pin
    int extra_direction = DR_IN;
};

const Link kLinks[] = {
    {u"Clipper"},
    {u"Level Adj"},
    {u"Rectifier"},
    {u"Subtract"},
    {u"Quantiser"},
    {u"Divide"},
    {u"Inverter"},
    {u"Multiply"},
    {u"Floor"},
    {u"Comparator"},
    {u"AND Gate", 2},
    {u"XOR Gate", 3},
    {u"NOT Gate"},
    {u"Sample and Hold"},
    {u"Pan"},
    {u"X-Mix"},
    {u"Switch (Many->1)", 2},
    {u"Binary Counter"},
    {u"Monostable"},
    {u"Denormal Cleaner"},
    {u"Ceil"},
    {u"Ring Modulator"},
    {u"Switch (1->Many)", 2, DR_OUT},
    {u"Shift Register"},
    {u"Step Counter", 3, DR_OUT},
};

float Held(const void*, int, uint32_t)
{
    return 0.3f;
}

struct Chain {
    Chain(bool streaming, int length) : h(kRate, kBlock)
    {
        source = h.Add(new ug_signal_source());
        table.resize(997);
        for (size_t i = 0; i < table.size(); ++i) table[i] = 0.4f * std::sin(0.0063f * static_cast<float>(i));
        if (streaming)
            source->SetTable(table.data(), table.size());
        else
            source->Set(&Held, nullptr, 0, false);
        UPlug* previous = source->GetPlug(ug_signal_source::PN_OUT);
        for (int k = 0; k < length; ++k) {
            const Link& link = kLinks[k % std::size(kLinks)];
            ug_base* m = LookupModuleInfo(CString(link.id))->CreateDspObject();
            h.Add(m, link.extra, link.extra_direction);
            UPlug* first_out = nullptr;
            bool first_in = true;
            for (UPlug* plug : std::vector<UPlug*>(m->plugs)) {
                if (plug->datatype != DT_FSAMPLE) continue;
                if (plug->IsOutput()) {
                    if (!first_out) first_out = plug;
                } else {
                    ug_base::ConnectPlugs(first_in ? previous : source->GetPlug(ug_signal_source::PN_OUT), plug);
                    first_in = false;
                }
            }
            previous = first_out;
        }
        h.Start();
        for (int b = 0; b < kWarmUpBlocks; ++b) h.Master().Process(kBlock);
    }

    EngineHarness h;
    ug_signal_source* source = nullptr;
    std::vector<float> table;
};

void Report(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * kBlock);
    state.counters["ns_per_sample"] = benchmark::Counter(static_cast<double>(state.iterations() * kBlock),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_SignalChain(benchmark::State& state, bool streaming, int length)
{
    Chain chain(streaming, length);
    for (auto _ : state) chain.h.Master().Process(kBlock);
    Report(state);
}

}  // namespace

BENCHMARK_CAPTURE(BM_SignalChain, streaming, true, kChainLength);
BENCHMARK_CAPTURE(BM_SignalChain, asleep, false, kChainLength);
BENCHMARK_CAPTURE(BM_SignalChain, engine_only, true, 0);
