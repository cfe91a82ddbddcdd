// The reference voice chain (saw from the band-limited table -> SV
// low-pass -> VCA whose volume an ADSR sets; every voice holds its note)
// twice on the same notes and settings: once through the engine, once as
// one plain loop per voice with no engine around it, the yardstick the
// engine's chain is held against. Each iteration renders the same stretch
// with both, alternately, and times each on the thread's CPU clock, so that
// a loaded machine slows both alike. Counters: ns per voice-sample of each,
// their ratio (engine / yardstick), and the largest difference of their
// outputs over the first iteration (they compute the same samples).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <ctime>
#include <vector>

#include "engine/DenormalGuard.h"
#include "engine/ug_midi_to_cv.h"
#include "engine/ug_vst_in.h"
#include "engine/ug_vst_out.h"
#include "modules/generators/OscillatorTables.h"
#include "modules/generators/ug_adsr.h"
#include "modules/generators/ug_envelope_base.h"
#include "modules/generators/ug_filter_sv.h"
#include "modules/generators/ug_oscillator2.h"
#include "modules/utility/ug_vca.h"
#include "testkit/EngineHarness.h"

namespace {

constexpr float kRate = 44100.0f;
// The chain's settings, in volts.
constexpr float kCutoff = 7.0f;
constexpr float kResonance = 6.0f;
constexpr float kAttack = 3.0f;
constexpr float kDecay = 4.0f;
constexpr float kSustain = 7.0f;
// Rendered before timing (the attack and decay are over) and per iteration.
constexpr int kWarmUpFrames = 44100;
constexpr int kStretchFrames = 8192;

int Key(int voice, int voices)
{
    return voices <= 16 ? 36 + 3 * voice : 24 + voice;
}

double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The engine's chain: VST Input (MIDI) -> "Midi to CV" -> per voice
// Oscillator (saw) -> SV Filter (low pass) -> VCA, its volume from an ADSR
// on the gate -> VST Output.
struct EngineChain {
    EngineChain(int voices, int block) : h(kRate, block), block(block), output(static_cast<size_t>(block))
    {
        auto* in = h.AddVstIn(0);
        auto* cv = h.Add(new ug_midi_to_cv());
        osc = h.Add(new ug_oscillator2());
        filter = h.Add(new ug_filter_sv());
        auto* env = h.Add(new ug_adsr());
        auto* vca = h.Add(new ug_vca());
        auto* out = h.AddVstOut(1);
        h.Connect(in, ug_vst_in::PN_MIDI_OUT, cv, ug_notesource::PN_MIDI_IN);
        h.Connect(cv, ug_midi_to_cv::PN_PITCH, osc, ug_oscillator2::PN_PITCH);
        h.Connect(cv, ug_midi_to_cv::PN_GATE, env, ug_adsr::PN_GATE);
        h.Connect(osc, ug_oscillator2::PN_AUDIO_OUT, filter, ug_filter_sv::PN_SIGNAL);
        h.Connect(filter, ug_filter_sv::PN_LOW_PASS, vca, ug_vca::PN_SIGNAL);
        h.Connect(env, ug_adsr::PN_SIGNAL_OUT, vca, ug_vca::PN_VOLUME);
        h.Connect(vca, ug_vca::PN_OUTPUT, out, ug_vst_out::PN_FIRST_AUDIO);
        h.SetValue(osc, ug_oscillator2::PN_WAVEFORM, u"1");
        h.SetValue(filter, ug_filter_sv::PN_PITCH, u"7");
        h.SetValue(filter, ug_filter_sv::PN_RESONANCE, u"6");
        h.SetValue(env, ug_adsr::PN_ATTACK, u"3");
        h.SetValue(env, ug_adsr::PN_DECAY, u"4");
        h.SetValue(env, ug_adsr::PN_SUSTAIN, u"7");
        for (ug_base* m : {static_cast<ug_base*>(osc), static_cast<ug_base*>(filter), static_cast<ug_base*>(env),
                           static_cast<ug_base*>(vca)})
            h.SetDefaults(m);
        h.Top().SetPolyphony(voices);
        h.Top().SetPolyphonyReserve(0);
        h.Start();
        for (int v = 0; v < voices; ++v)
            in->GetMidiOutput().SendShortMsg(0, 0x90u | static_cast<uint32_t>(Key(v, voices)) << 8 | 100u << 16);
    }
    // Renders frames (a multiple of the block) into out.
    void Render(float* out, int frames)
    {
        ug_vst_out* vst_out = h.VstOut();
        for (int done = 0; done < frames; done += block) {
            float* outputs[1] = {out + done};
            vst_out->SetHostBuffers(outputs, 1);
            h.Master().Process(block);
        }
    }
    EngineHarness h;
    int block;
    std::vector<float> output;
    ug_oscillator2* osc = nullptr;
    ug_filter_sv* filter = nullptr;
};

// One voice of the yardstick: its oscillator, filter, envelope and gain.
struct YardstickVoice {
    // Oscillator: the saw table for the note's increment.
    uint32_t phase = 0;
    uint32_t increment = 0;
    const float* table = nullptr;
    // SV low pass.
    float low = 0.0f, band = 0.0f;
    // ADSR: a ramp of `left` steps to `target`, then the next segment.
    int segment = 0;  // 0 attack, 1 decay, 2 sustain
    int left = 0;
    float level = 0.0f, step = 0.0f, target = 0.0f;
};

// The chain written by hand: no engine, no buffers between the stages,
// everything in one loop per voice.
class Yardstick {
public:
    explicit Yardstick(int voices) : voices_(static_cast<size_t>(voices))
    {
        const WavetableSet& saws = SmoothSawWaveSet();
        FillOscPitchTable(pitch_table_, kRate);
        // The cutoff coefficient as the filter's table reads it at 7 V, held
        // by the resonance limit; the damping of 6 V.
        const float position = 0.1f * kCutoff * 512.0f;
        const int k = static_cast<int>(position);
        auto cutoff_entry = [](int i) {
            const float hz = 440.0f * std::exp2(static_cast<float>(10 * i) / 512.0f - 5.0f);
            const float held = 0.5f * kRate > hz ? hz : 0.5f * kRate;
            return 6.2831855f * held / kRate;
        };
        f_ = cutoff_entry(k) + (position - static_cast<float>(k)) * (cutoff_entry(k + 1) - cutoff_entry(k));
        const float r = 0.1f * kResonance;
        const auto limit_index = static_cast<float>(static_cast<int>(512.0f * r));
        const float limit = (0.000025f * (limit_index * limit_index) + 0.009f * limit_index + 7.8f) * 0.1f;
        f_ = std::min(f_, limit);
        q_ = 2.0f - 2.0f * r;
        // The VCA's exponential curve.
        for (int i = 1; i < static_cast<int>(curve_.size()); ++i) {
            const double p = -3.0 * (1.0 - i / 512.0);
            curve_[static_cast<size_t>(i)] =
                static_cast<float>((std::exp(p) - std::exp(-3.0)) / (1.0 - std::exp(-3.0)));
        }
        attack_step_ = ug_envelope_base::RateToStep(0.1f * kAttack, kRate);
        decay_step_ = ug_envelope_base::RateToStep(0.1f * kDecay, kRate);
        for (size_t v = 0; v < voices_.size(); ++v) {
            YardstickVoice& voice = voices_[v];
            const int key = Key(static_cast<int>(v), voices);
            const float pitch = (static_cast<float>(key * 16384) / 16384.0f - 69.0f) / 120.0f + 0.5f;
            voice.increment = OctavePitchToIncrement(pitch, pitch_table_.Data());
            voice.table = saws.front().Data();
            for (size_t c = saws.size() - 1; c >= 1; --c) {
                if (voice.increment >= saws[c].minIncrement) {
                    voice.table = saws[c].Data();
                    break;
                }
            }
            StartSegment(voice, 0);
        }
    }

    void Render(float* out, int frames) noexcept
    {
        const DenormalGuard denormals;
        std::fill_n(out, frames, 0.0f);
        for (YardstickVoice& voice : voices_) RenderVoice(voice, out, frames);
    }

private:
    void StartSegment(YardstickVoice& v, int segment) noexcept
    {
        v.segment = segment;
        if (segment == 0) {
            v.target = 1.0f;
            v.step = attack_step_;
        } else if (segment == 1) {
            v.target = 0.1f * kSustain;
            v.step = v.target < v.level ? -decay_step_ : decay_step_;
        } else {
            v.step = 0.0f;
            v.left = INT_MAX;
            return;
        }
        v.left = std::max(1, static_cast<int>((v.target - v.level) / v.step));
    }

    void RenderVoice(YardstickVoice& v, float* out, int frames) noexcept
    {
        const float* table = v.table;
        const float* curve = curve_.data();
        const float f = f_;
        const float q = q_;
        uint32_t phase = v.phase;
        float low = v.low;
        float band = v.band;
        float level = v.level;
        for (int i = 0; i < frames; ++i) {
            const uint32_t index = phase >> 23;
            const float fraction = std::bit_cast<float>((phase & 0x7FFFFFu) | 0x3F800000u) - 1.0f;
            const float saw = table[index] + (table[index + 1] - table[index]) * fraction;
            phase += v.increment;

            low = low + f * band;
            const float high = saw - q * band - low;
            band = band + f * high;

            level += v.step;
            if (--v.left == 0) {
                level = v.target;
                v.level = level;
                StartSegment(v, v.segment + 1);
            }
            const float position = level * 512.0f;
            const auto k = static_cast<int>(position);
            const float gain = curve[k] + (position - static_cast<float>(k)) * (curve[k + 1] - curve[k]);
            out[i] += low * gain;
        }
        v.phase = phase;
        v.low = low;
        v.band = band;
        v.level = level;
    }

    std::vector<YardstickVoice> voices_;
    ULookup_Integer pitch_table_;
    std::array<float, 514> curve_{};
    float f_ = 0.0f, q_ = 0.0f;
    float attack_step_ = 0.0f, decay_step_ = 0.0f;
};

void BM_VoiceChainAgainstYardstick(benchmark::State& state)
{
    const int voices = static_cast<int>(state.range(0));
    const int block = static_cast<int>(state.range(1));
    const int stretch = std::max(block, kStretchFrames / block * block);
    EngineChain engine(voices, block);
    Yardstick yardstick(voices);
    std::vector<float> engine_out(static_cast<size_t>(stretch)), yardstick_out(static_cast<size_t>(stretch));
    for (int done = 0; done < kWarmUpFrames; done += stretch) {
        engine.Render(engine_out.data(), stretch);
        yardstick.Render(yardstick_out.data(), stretch);
    }
    float difference = 0.0f;
    for (int i = 0; i < stretch; ++i)
        difference =
            std::max(difference, std::fabs(engine_out[static_cast<size_t>(i)] - yardstick_out[static_cast<size_t>(i)]));

    double engine_seconds = 0.0, yardstick_seconds = 0.0;
    for (auto _ : state) {
        const double t0 = ThreadSeconds();
        yardstick.Render(yardstick_out.data(), stretch);
        const double t1 = ThreadSeconds();
        engine.Render(engine_out.data(), stretch);
        const double t2 = ThreadSeconds();
        benchmark::DoNotOptimize(engine_out.data());
        benchmark::DoNotOptimize(yardstick_out.data());
        yardstick_seconds += t1 - t0;
        engine_seconds += t2 - t1;
        state.SetIterationTime(t2 - t1);
    }
    const double voice_samples = static_cast<double>(state.iterations()) * stretch * voices;
    state.counters["voices"] = voices;
    state.counters["block"] = block;
    state.counters["engine_ns"] = 1e9 * engine_seconds / voice_samples;
    state.counters["yardstick_ns"] = 1e9 * yardstick_seconds / voice_samples;
    state.counters["ratio"] = engine_seconds / yardstick_seconds;
    state.counters["max_difference"] = difference;
}
BENCHMARK(BM_VoiceChainAgainstYardstick)
    ->ArgsProduct({{1, 4, 16, 64}, {16, 64, 512, 4096}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
