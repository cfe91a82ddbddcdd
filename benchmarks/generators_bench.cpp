// Cost of the sound generators: the reference voice chain (saw -> SV
// low-pass -> VCA with its volume from an ADSR, 16 voices under "Midi to
// CV", 60 s at 44.1 kHz per iteration) and the same chain through the Moog
// ladder, per voice-sample, and each module alone per sample. The timed loops drive the engine directly, as the
// plug-in's process call does.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/ug_midi_to_cv.h"
#include "engine/ug_vst_in.h"
#include "engine/ug_vst_out.h"
#include "modules/generators/ug_8_stage.h"
#include "modules/generators/ug_adsr.h"
#include "modules/generators/ug_filter_1pole.h"
#include "modules/generators/ug_filter_allpass.h"
#include "modules/generators/ug_filter_biquad.h"
#include "modules/generators/ug_filter_eq_parametric.h"
#include "modules/generators/ug_filter_sv.h"
#include "modules/generators/ug_oscillator2.h"
#include "modules/generators/ug_oscillator_pd.h"
#include "modules/generators/ug_test_tone.h"
#include "modules/utility/ug_vca.h"
#include "testkit/ChannelRig.h"
#include "testkit/EngineHarness.h"

namespace {

using vn::testkit::ChannelRig;

// Builds engine graphs and times Process() on blocks of 64 samples. VoiceChain wires a polyphonic
// synth voice around a filter chosen by a small traits struct, and VoiceChainBenchmark plays notes
// through it. Solo puts one module in a ChannelRig, feeds some pins from host channels and holds
// others at fixed values; EnvelopeRamps and FilterSolo build on it. In all of them wiring and pin
// values come before Start(), and host buffers before each Process().
constexpr float kRate = 44100.0f;
// Notes are sent between blocks, so their timing moves in steps of 64 samples, about 1.45 ms.
constexpr int kBlock = 64;

// The filter of a voice chain and the pins it is wired and set by.
struct SvChainFilter {
    using Module = ug_filter_sv;
    static constexpr int kOutput = ug_filter_sv::PN_LOW_PASS;
};
// Another filter needs the same two names here, and its module must have PN_SIGNAL, PN_PITCH and
// PN_RESONANCE, which VoiceChain uses directly.
struct MoogChainFilter {
    using Module = ug_filter_biquad;
    static constexpr int kOutput = ug_filter_biquad::PN_OUTPUT;
};

// VST Input (MIDI) -> "Midi to CV" -> per voice: Oscillator (saw) -> the
// filter (SV low pass or Moog ladder) -> VCA, whose volume an ADSR on the
// gate sets -> VST Output.
template <class Filter>
struct VoiceChain {
    explicit VoiceChain(int voices) : h(kRate, kBlock)
    {
        using F = typename Filter::Module;
        // The chain takes no audio from the host; its only input is MIDI.
        auto* in = h.AddVstIn(0);
        cv = h.Add(new ug_midi_to_cv());
        auto* osc = h.Add(new ug_oscillator2());
        auto* filter = h.Add(new F());
        auto* env = h.Add(new ug_adsr());
        auto* vca = h.Add(new ug_vca());
        auto* out = h.AddVstOut(1);
        h.Connect(in, ug_vst_in::PN_MIDI_OUT, cv, ug_notesource::PN_MIDI_IN);
        h.Connect(cv, ug_midi_to_cv::PN_PITCH, osc, ug_oscillator2::PN_PITCH);
        h.Connect(cv, ug_midi_to_cv::PN_GATE, env, ug_adsr::PN_GATE);
        h.Connect(osc, ug_oscillator2::PN_AUDIO_OUT, filter, F::PN_SIGNAL);
        h.Connect(filter, Filter::kOutput, vca, ug_vca::PN_SIGNAL);
        h.Connect(env, ug_adsr::PN_SIGNAL_OUT, vca, ug_vca::PN_VOLUME);
        h.Connect(vca, ug_vca::PN_OUTPUT, out, ug_vst_out::PN_FIRST_AUDIO);
        h.SetValue(osc, ug_oscillator2::PN_WAVEFORM, u"1");
        h.SetValue(filter, F::PN_PITCH, u"7");
        h.SetValue(filter, F::PN_RESONANCE, u"6");
        h.SetValue(env, ug_adsr::PN_ATTACK, u"3");
        h.SetValue(env, ug_adsr::PN_DECAY, u"4");
        h.SetValue(env, ug_adsr::PN_RELEASE, u"4");
        // The casts give the list one element type; four different pointer types would not compile
        // in a braced range.
        for (ug_base* m : {static_cast<ug_base*>(osc), static_cast<ug_base*>(filter), static_cast<ug_base*>(env),
                           static_cast<ug_base*>(vca)})
            h.SetDefaults(m);
        // The polyphony equals the number of notes the benchmark holds at once, and it is set
        // before the start.
        h.Top().SetPolyphony(voices);
        h.Top().SetPolyphonyReserve(0);
        h.Start();
    }
    EngineHarness h;
    ug_midi_to_cv* cv = nullptr;
};

// Plays 60 s of audio per iteration on a chain that is built once, so the engine's state and clock
// carry over from one iteration to the next.
template <class Filter>
void VoiceChainBenchmark(benchmark::State& state)
{
    const int voices = static_cast<int>(state.range(0));
    VoiceChain<Filter> chain(voices);
    ug_vst_in* in = chain.h.VstIn();
    ug_vst_out* out = chain.h.VstOut();
    std::vector<float> output(kBlock);
    float* outputs[1] = {output.data()};
    constexpr int kSeconds = 60;
    // 2,646,000 samples / 64 gives 41,343 whole blocks; the remaining 48 samples are dropped.
    const int blocks = kSeconds * static_cast<int>(kRate) / kBlock;
    // Every voice plays a note: off after 0.4 s, again at 0.5 s, so that each
    // envelope keeps running through attack, decay, sustain and release.
    const int period = static_cast<int>(0.5 * kRate) / kBlock;
    // In blocks, the period is 22,050 / 64 = 344 and the held part 17,640 / 64 = 275, which leaves
    // 69 blocks for the release.
    const int held = static_cast<int>(0.4 * kRate) / kBlock;
    for (auto _ : state) {
        for (int b = 0; b < blocks; ++b) {
            out->SetHostBuffers(outputs, 1);
            const int phase = b % period;
            // The phase test sits in the loop condition, so notes go out in two blocks of each
            // period and the loop ends at once in the others.
            for (int v = 0; v < voices && (phase == 0 || phase == held); ++v) {
                const uint32_t status = phase == 0 ? 0x90u : 0x80u;
                // The message packs status, note and velocity from the low byte up. For voice 2
                // the note is 36 + 3 * 2 = 42, so note on is 0x642A90. The notes of 16 voices run
                // from 36 to 81, all different, so each note off matches one note on.
                in->GetMidiOutput().SendShortMsg(out->sample_clock,
                                                 status | static_cast<uint32_t>(36 + 3 * v) << 8 | 100u << 16);
            }
            chain.h.Master().Process(kBlock);
            benchmark::DoNotOptimize(output.data());
        }
    }
    // The product starts as a double, so it cannot overflow an int: 16 voices make 42,335,232
    // voice-samples per iteration.
    const double voice_samples = static_cast<double>(state.iterations()) * blocks * kBlock * voices;
    state.counters["voices"] = voices;
    state.counters["ns_per_voice_sample"] =
        benchmark::Counter(voice_samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ReferenceChain(benchmark::State& state)
{
    VoiceChainBenchmark<SvChainFilter>(state);
}
// The iteration count is fixed at three because each one is already a long run; the library would
// otherwise choose the count itself.
BENCHMARK(BM_ReferenceChain)->Arg(16)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same chain with the Moog ladder in place of the SV filter.
void BM_MoogVoiceChain(benchmark::State& state)
{
    VoiceChainBenchmark<MoogChainFilter>(state);
}
BENCHMARK(BM_MoogVoiceChain)->Arg(16)->Unit(benchmark::kMillisecond)->Iterations(3);

// One module alone: `streams` host channels feed the pins listed, the rest
// hold the values given; each iteration processes one host block.
struct Solo {
    // Prepares the rig completely, so that Run() has only the block loop left. Pins in neither
    // list are left untouched here.
    Solo(ug_base* module, std::initializer_list<int> streamed,
         std::initializer_list<std::pair<int, const char16_t*>> values, int output)
        : rig(module, kRate, kBlock)
    {
        // Channels are numbered in list order: the first streamed pin reads inputs[0], the second
        // inputs[1]. EnvelopeRamps relies on this.
        int channel = 0;
        for (int pin : streamed) rig.Stream(pin, channel++);
        for (const auto& [pin, text] : values) rig.Set(pin, text);
        rig.Record(output);
        rig.Start();
        inputs.assign(static_cast<size_t>(rig.HostInputs()), std::vector<float>(kBlock));
        // Each channel holds the same sine between 0.2 and 0.8, shifted by 17 samples per channel
        // so that streamed pins do not move in step. Channel 0 starts at 0.5, channel 1 near 0.8.
        for (size_t c = 0; c < inputs.size(); ++c)
            for (int i = 0; i < kBlock; ++i)
                inputs[c][static_cast<size_t>(i)] = 0.5f + 0.3f * static_cast<float>(std::sin((i + 17 * c) * 0.1));
        // The pointers stay valid as long as no channel is resized. Samples may still be rewritten
        // in place before Run().
        for (auto& ch : inputs) pointers.push_back(ch.data());
    }
    // Feeds the same input block in every iteration, while the module keeps its state from block
    // to block. A caller that wants other samples must write them first.
    void Run(benchmark::State& state)
    {
        std::vector<float> output(kBlock);
        float* outputs[1] = {output.data()};
        for (auto _ : state) {
            rig.h.VstIn()->SetHostBuffers(pointers.data(), static_cast<int>(pointers.size()));
            rig.h.VstOut()->SetHostBuffers(outputs, 1);
            rig.h.Master().Process(kBlock);
            benchmark::DoNotOptimize(output.data());
        }
        state.counters["ns_per_sample"] = benchmark::Counter(static_cast<double>(state.iterations()) * kBlock,
                                                             benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }
    ChannelRig rig;
    AudioChannels inputs;
    std::vector<float*> pointers;
};

using Osc = ug_oscillator2;

void BM_OscillatorStaticPitch(benchmark::State& state)
{
    // The temporary Solo lives until the end of the full expression, so the rig outlasts Run().
    Solo(new Osc(), {}, {{Osc::PN_WAVEFORM, u"1"}, {Osc::PN_PITCH, u"5"}}, Osc::PN_AUDIO_OUT).Run(state);
}
BENCHMARK(BM_OscillatorStaticPitch);

void BM_OscillatorStreamingPitch(benchmark::State& state)
{
    // The pitch now comes from channel 0 and changes with each sample, in contrast to the fixed
    // value above.
    Solo(new Osc(), {Osc::PN_PITCH}, {{Osc::PN_WAVEFORM, u"1"}}, Osc::PN_AUDIO_OUT).Run(state);
}
BENCHMARK(BM_OscillatorStreamingPitch);

void BM_OscillatorPulseSyncPhaseMod(benchmark::State& state)
{
    // The four streamed pins read channels 0 to 3, each with its own shift of the sine.
    Solo(new Osc(), {Osc::PN_PITCH, Osc::PN_PULSE_WIDTH, Osc::PN_SYNC, Osc::PN_PHASE_MOD}, {{Osc::PN_WAVEFORM, u"4"}},
         Osc::PN_AUDIO_OUT)
        .Run(state);
}
BENCHMARK(BM_OscillatorPulseSyncPhaseMod);

void BM_OscillatorPinkNoise(benchmark::State& state)
{
    Solo(new Osc(), {}, {{Osc::PN_WAVEFORM, u"6"}}, Osc::PN_AUDIO_OUT).Run(state);
}
BENCHMARK(BM_OscillatorPinkNoise);

void BM_PhaseDistOsc(benchmark::State& state)
{
    Solo(new ug_oscillator_pd(), {ug_oscillator_pd::PN_DEPTH}, {{ug_oscillator_pd::PN_WAVE2, u"6"}},
         ug_oscillator_pd::PN_AUDIO_OUT)
        .Run(state);
}
BENCHMARK(BM_PhaseDistOsc);

void BM_TestTone(benchmark::State& state)
{
    // With nothing streamed or set, the module runs on what its pins hold already.
    Solo(new ug_test_tone(), {}, {}, ug_test_tone::PN_OUT).Run(state);
}
BENCHMARK(BM_TestTone);

void BM_SvFilterLowPassOnly(benchmark::State& state)
{
    Solo(new ug_filter_sv(), {ug_filter_sv::PN_SIGNAL}, {}, ug_filter_sv::PN_LOW_PASS).Run(state);
}
BENCHMARK(BM_SvFilterLowPassOnly);

void BM_SvFilterAllStreaming(benchmark::State& state)
{
    // Signal, pitch and resonance all change within the block, and the band-pass output is
    // recorded instead of the low-pass.
    Solo(new ug_filter_sv(), {ug_filter_sv::PN_SIGNAL, ug_filter_sv::PN_PITCH, ug_filter_sv::PN_RESONANCE}, {},
         ug_filter_sv::PN_BAND_PASS)
        .Run(state);
}
BENCHMARK(BM_SvFilterAllStreaming);

// An envelope that never stops moving: its gate streams and flips twice a block.
template <class Env>
void EnvelopeRamps(benchmark::State& state, int release_pin)
{
    Solo solo(new Env(), {Env::PN_GATE}, {{release_pin, u"0"}}, Env::PN_SIGNAL_OUT);
    // Overwrites the sine on the gate's channel: samples 0 to 31 are 0.5 and 32 to 63 are 0. The
    // second flip is the step back to 0.5 where the next block begins.
    for (int i = 0; i < kBlock; ++i) solo.inputs[0][static_cast<size_t>(i)] = i < kBlock / 2 ? 0.5f : 0.0f;
    solo.Run(state);
}

void BM_Adsr(benchmark::State& state)
{
    EnvelopeRamps<ug_adsr>(state, ug_adsr::PN_RELEASE);
}
BENCHMARK(BM_Adsr);

void BM_EightStageEnv(benchmark::State& state)
{
    // The release pin is passed as an argument because the two envelope classes name it
    // differently.
    EnvelopeRamps<ug_8_stage>(state, ug_8_stage::RatePin(4));
}
BENCHMARK(BM_EightStageEnv);

void BM_VcaModulated(benchmark::State& state)
{
    Solo(new ug_vca(), {ug_vca::PN_SIGNAL, ug_vca::PN_VOLUME}, {}, ug_vca::PN_OUTPUT).Run(state);
}
BENCHMARK(BM_VcaModulated);

void BM_VcaStaticVolume(benchmark::State& state)
{
    // The volume is held at a fixed value here, so the difference from the benchmark above is the
    // cost of streaming it.
    Solo(new ug_vca(), {ug_vca::PN_SIGNAL}, {{ug_vca::PN_VOLUME, u"6"}}, ug_vca::PN_OUTPUT).Run(state);
}
BENCHMARK(BM_VcaStaticVolume);

// The filters of this family with static controls (their fixed-coefficient
// routines) and with a streaming "Pitch" (coefficients per sample).
template <class F>
void FilterSolo(benchmark::State& state, bool modulated)
{
    // The output pin and the streamed signal are the same in both cases; only the source of the
    // pitch differs. F must offer PN_SIGNAL, PN_PITCH and PN_OUTPUT.
    if (modulated)
        Solo(new F(), {F::PN_SIGNAL, F::PN_PITCH}, {}, F::PN_OUTPUT).Run(state);
    else
        Solo(new F(), {F::PN_SIGNAL}, {{F::PN_PITCH, u"7"}}, F::PN_OUTPUT).Run(state);
}

void BM_OnePoleStatic(benchmark::State& state)
{
    FilterSolo<ug_filter_1pole>(state, false);
}
BENCHMARK(BM_OnePoleStatic);

void BM_OnePoleModulated(benchmark::State& state)
{
    FilterSolo<ug_filter_1pole>(state, true);
}
BENCHMARK(BM_OnePoleModulated);

void BM_AllPassStatic(benchmark::State& state)
{
    FilterSolo<ug_filter_allpass>(state, false);
}
BENCHMARK(BM_AllPassStatic);

void BM_AllPassModulated(benchmark::State& state)
{
    FilterSolo<ug_filter_allpass>(state, true);
}
BENCHMARK(BM_AllPassModulated);

// The same class as in the Moog voice chain, but with one filter and no resonance value set.
void BM_MoogStatic(benchmark::State& state)
{
    FilterSolo<ug_filter_biquad>(state, false);
}
BENCHMARK(BM_MoogStatic);

void BM_MoogModulated(benchmark::State& state)
{
    FilterSolo<ug_filter_biquad>(state, true);
}
BENCHMARK(BM_MoogModulated);

void BM_ParametricEqStatic(benchmark::State& state)
{
    FilterSolo<ug_filter_eq_parametric>(state, false);
}
BENCHMARK(BM_ParametricEqStatic);

// Only the signal and "Pitch" stream; the equaliser's other controls are not touched.
void BM_ParametricEqModulated(benchmark::State& state)
{
    FilterSolo<ug_filter_eq_parametric>(state, true);
}
BENCHMARK(BM_ParametricEqModulated);

}  // namespace
