#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "engine/ug_module.h"
#include "modules/generators/OscillatorTables.h"
#include "modules/generators/PitchPin.h"
#include "registry/ModuleTypeRecord.h"

// "Phase Dist Osc": a cosine read through a piecewise-linear phase map whose
// breakpoints move with "Modulation Depth" (0 V plays a cosine; higher
// depths bend the cycle toward saw, square, pulse, double-sine or saw-pulse
// shapes), or for the three resonant shapes a cosine at a multiple of the
// fundamental faded by a window inside each cycle. Two shapes may alternate
// cycle by cycle; a slow high-pass takes out the DC part. Streams from the
// start, never sleeps. Units of 10 V.
class ug_oscillator_pd : public ug_module<ug_oscillator_pd> {
public:
    enum Pin { PN_PITCH, PN_DEPTH, PN_AUDIO_OUT, PN_WAVE1, PN_WAVE2, PN_FREQ_SCALE, PN_COUNT };
    enum Shape : int16_t {
        kNone = -1,
        kSaw,
        kSquare,
        kPulse,
        kDoubleSine,
        kSawPulse,
        kReso1,
        kReso2,
        kReso3,
        kShapeCount
    };
    static constexpr const char* kClassName = "ug_oscillator_pd";
    static constexpr auto Pins()
    {
        using M = ug_oscillator_pd;
        return std::array{
            OscillatorPitchIn<M>(PN_PITCH, &M::pitch_),
            ModulePin<M>{PN_DEPTH,
                         {.name = u"Modulation Depth",
                          .datatype = DT_FSAMPLE,
                          .default_text = u"5",
                          .flags = IO_AUDIO_NONLINEAR,
                          .notes = u"Controls Waveshape distortion. 0 to 10 Volts = 0 to 100%"},
                         &M::depth_},
            AudioOut<M>(PN_AUDIO_OUT, u"Audio Out", &M::out_),
            ModulePin<M>{PN_WAVE1,
                         {.name = u"Wave1",
                          .datatype = DT_ENUM,
                          .default_text = u"0",
                          .enum_list = u"Saw,Square,Pulse,Dbl Sine,Saw-Pulse,Reso1,Reso2,Reso3",
                          .flags = IO_AUDIO_NONLINEAR,
                          .notes = u"Selects different wave shapes"},
                         &M::wave1_},
            ModulePin<M>{PN_WAVE2,
                         {.name = u"Wave2",
                          .datatype = DT_ENUM,
                          .default_text = u"0",
                          .enum_list = u"None=-1,Saw,Square,Pulse,Dbl Sine,Saw-Pulse,Reso1,Reso2,Reso3",
                          .flags = IO_AUDIO_NONLINEAR,
                          .notes = u"Selects different wave shapes"},
                         &M::wave2_},
            FreqScaleIn<M>(PN_FREQ_SCALE, &M::freq_scale_),
        };
    }
    static constexpr ModuleTypeRecord kType{u"Phase Dist Osc", NAME_PHASE_DIST_OSC, GROUP_WAVEFORM, MI_STRUCTURE_VIEW,
                                            &CreateInstance};

    // A point of the phase map: its place in the cycle at depth 0, the
    // output phase there (cycles), and its shift per unit of depth (for the
    // resonant shapes: the window's value there).
    struct Breakpoint {
        float x0;
        float u;
        float s;
    };
    static constexpr float kMaxDepth = 0.97f;

    void Open() override;
    void Resume() noexcept override;
    void OnPlugStateChange(uint32_t time, Connector* from, int state) noexcept override;

    // The one-pole high-pass coefficient for a sample rate (about 3.5 Hz).
    static float HighPassCoefficient(float sample_rate) noexcept;

private:
    static constexpr int kMaxBreakpoints = 18;

    template <bool kPitchStreams>
    void ProcessTone(int offset, int count) noexcept;
    void ProcessSilent(int offset, int count) noexcept;
    float Sample(float depth) noexcept;  // one output sample at the current phase
    void AdvancePhase(uint32_t increment) noexcept;
    void BuildBreakpoints() noexcept;
    void ChooseRoutine() noexcept;
    uint32_t IncrementOf(float pitch) const noexcept;
    void SetIncrement(uint32_t increment) noexcept;

    uint32_t phase_ = 0;
    uint32_t increment_ = 0;
    std::shared_ptr<ULookup_Integer> pitch_table_;
    const int32_t* pitch_values_ = nullptr;
    int16_t wave1_ = kSaw;
    int16_t wave2_ = kSaw;
    float high_pass_ = 0.0f;            // the DC estimate the output is taken from
    bool too_high_ = false;             // the fundamental is within two half steps of Nyquist
    std::array<int, 2> shape_start_{};  // first breakpoint of each shape
    std::array<int, 2> shape_size_{};
    std::array<bool, 2> resonant_{};
    int playing_ = 0;  // which shape this cycle plays
    std::array<Breakpoint, kMaxBreakpoints> breakpoints_{};
    int breakpoint_ = 0;  // the segment the phase was last in
    int16_t freq_scale_ = kVoltPerOctave;
    const float* cosine_ = nullptr;
    // Per instance: instances at other sample rates have their own.
    float high_pass_coefficient_ = 0.0f;
    float sample_rate_ = 44100.0f;

    float* pitch_ = nullptr;
    float* depth_ = nullptr;
    float* out_ = nullptr;
};

static_assert(PinTableIsValid(ug_oscillator_pd::Pins(), ug_oscillator_pd::PN_COUNT));
