#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "engine/ug_module.h"
#include "modules/generators/OscillatorTables.h"
#include "modules/generators/PitchPin.h"
#include "registry/ModuleTypeRecord.h"

// "Oscillator": a band-limited wavetable oscillator. Sine, saw, ramp,
// triangle and pulse read the shared band-limited sets, switching tables as
// the pitch moves with a 20-sample cross-fade; white and pink noise come
// from one process-wide generator. Pitch is 1 V per octave (5 V = 440 Hz)
// or 1 V per kHz; hard sync (with an optional 4-sample anti-alias fade) and
// phase modulation. Streams from its first sample and never sleeps.
// Units of 10 V.
class ug_oscillator2 : public ug_module<ug_oscillator2> {
public:
    enum Pin {
        PN_PITCH,
        PN_PULSE_WIDTH,
        PN_WAVEFORM,
        PN_AUDIO_OUT,
        PN_SYNC,
        PN_PHASE_MOD,
        PN_FREQ_SCALE,
        PN_PM_DEPTH,
        PN_SMOOTH_PEAKS,
        PN_SYNC_XFADE,
        PN_COUNT
    };
    enum Waveform : int16_t { kSine, kSaw, kRamp, kTriangle, kPulse, kWhiteNoise, kPinkNoise };
    static constexpr const char* kClassName = "ug_oscillator2";
    static constexpr auto Pins()
    {
        using M = ug_oscillator2;
        return std::array{
            OscillatorPitchIn<M>(PN_PITCH, &M::pitch_),
            ModulePin<M>{PN_PULSE_WIDTH,
                         {.name = u"Pulse Width",
                          .datatype = DT_FSAMPLE,
                          .default_text = u"5",
                          .flags = IO_AUDIO_NONLINEAR,
                          .notes = u"Width of rectangular pulse. -10 to 10 Volts = 0 to 100%"},
                         &M::width_},
            ModulePin<M>{PN_WAVEFORM,
                         {.name = u"Waveform",
                          .datatype = DT_ENUM,
                          .default_text = u"1",
                          .enum_list = u"Sine, Saw, Ramp, Triangle, Pulse,White Noise,Pink Noise",
                          .flags = IO_AUDIO_NONLINEAR,
                          .notes = u"Selects different wave shapes"},
                         &M::waveform_},
            AudioOut<M>(PN_AUDIO_OUT, u"Audio Out", &M::out_),
            ModulePin<M>{PN_SYNC,
                         {.name = u"Sync",
                          .datatype = DT_FSAMPLE,
                          .default_text = u"0",
                          .enum_list = u"100, 0, 5, -5",
                          .flags = IO_AUDIO_NONLINEAR,
                          .notes = u"Syncs this Oscillator to an external signal, usually another "
                                   u"oscillator to produce a gnarly sound."},
                         &M::sync_},
            ModulePin<M>{PN_PHASE_MOD,
                         {.name = u"Phase Mod",
                          .datatype = DT_FSAMPLE,
                          .default_text = u"0",
                          .enum_list = u"100, 0, 10, 0",
                          .flags = IO_AUDIO_NONLINEAR,
                          .notes = u"Varies the phase (-5 to +5 Volts), used for yamaha style "
                                   u"frequency modulation.  Don't work on Pulse waveform."},
                         &M::phase_mod_},
            FreqScaleIn<M>(PN_FREQ_SCALE, &M::freq_scale_),
            ModulePin<M>{PN_PM_DEPTH,
                         {.name = u"PM Depth",
                          .datatype = DT_FSAMPLE,
                          .default_text = u"5",
                          .enum_list = u"100, 0, 10, 0",
                          .flags = IO_AUDIO_NONLINEAR,
                          .notes = u"Varies the phase modulation depth (0 to 10 Volts)"},
                         &M::depth_},
            ModulePin<M>{PN_SMOOTH_PEAKS,
                         {.name = u"Smooth Peaks (Gibbs Effect)",
                          .datatype = DT_BOOL,
                          .default_text = u"1",
                          .flags = IO_MINIMISED,
                          .notes = u"Improves the Wave Appearance by rolling off upper "
                                   u"harmonics, reduces wave 'brightness' though."},
                         &M::smooth_peaks_},
            ModulePin<M>{PN_SYNC_XFADE,
                         {.name = u"Sync X-Fade (Anti Alias)",
                          .datatype = DT_BOOL,
                          .default_text = u"1",
                          .flags = IO_MINIMISED,
                          .notes = u"Reduces Alias noise when Syncing at Audio rates. Can be "
                                   u"disabled to provide precise note-on phase sync (usefull for "
                                   u"phase modulation patches)"},
                         &M::sync_xfade_},
        };
    }
    static constexpr ModuleTypeRecord kType{u"Oscillator", NAME_OSCILLATOR, GROUP_WAVEFORM, MI_STRUCTURE_VIEW,
                                            &CreateInstance};

    // Samples of a cross-fade between two tables of a set, and of a synced
    // and an unsynced phase.
    static constexpr int kTableFadeSamples = 20;
    static constexpr int kSyncFadeSamples = 4;
    // While the pitch streams, the table is checked at every sample time
    // that is a multiple of this, so the output does not depend on how the
    // host cuts its blocks.
    static constexpr int kTableCheckInterval = 32;

    void Open() override;
    void Resume() noexcept override;
    void OnPlugStateChange(uint32_t time, Connector* from, int state) noexcept override;

    // The table now read and the one being faded to (tests).
    const Uwavetable* CurrentTable() const noexcept { return current_; }
    const Uwavetable* TargetTable() const noexcept { return target_; }

    // One step of the process-wide white-noise generator state.
    static uint32_t NextNoiseState(uint32_t state) noexcept { return state * 1664525u + 1013904223u; }
    // The noise sample of a generator state: uniform in [-0.5, 0.5).
    static float NoiseSample(uint32_t state) noexcept;

private:
    enum class Shape { kPlain, kInverted, kPulseStaticWidth, kPulseStreamingWidth };
    using Kernel = void (ug_oscillator2::*)(int offset, int count, const float* table, float* out) noexcept;

    // The basic routines: one sample per step from the given table into
    // out[0..count), then the phase advances. Phase and phase-modulation
    // offset move on; nothing else changes.
    template <Shape S, bool kPitchStreams, bool kPhaseMod>
    void Render(int offset, int count, const float* table, float* out) noexcept;
    // A basic routine as the process function: static pitch, no sync, no fade.
    template <Shape S, bool kPhaseMod>
    void ProcessStaticPitch(int offset, int count) noexcept;
    static Kernel SelectKernel(Shape shape, bool pitch_streams, bool phase_mod) noexcept;
    static ProcessFunc SelectStaticRoutine(Shape shape, bool phase_mod) noexcept;

    // The process function whenever a table or sync fade runs, the pitch
    // streams or "Sync" streams: cuts the call at table checks, fade ends
    // and sync edges.
    void Generate(int offset, int count) noexcept;
    int ToneSpan(uint32_t time, int offset, int count) noexcept;
    // The current table, or while a table fade runs both tables mixed.
    void RenderTone(int offset, int count, float* out) noexcept;
    void TableCrossfade(int offset, int count, float* out) noexcept;
    void SyncCrossfade(int offset, int count, float* out) noexcept;
    int FindSyncEdge(int offset, int count) const noexcept;
    void SyncEdge(int index) noexcept;
    void EndTableFade(int index) noexcept;

    void ProcessWhiteNoise(int offset, int count) noexcept;
    void ProcessPinkNoise(int offset, int count) noexcept;

    static void StartAtFirstSample(ug_base* module);
    void SelectTableSet(int index) noexcept;
    void SelectTable(uint32_t increment, int index) noexcept;
    void PickProcess(int index) noexcept;
    void ResetPhaseForSync() noexcept;
    uint32_t PitchToIncrement(float pitch) const noexcept;
    uint32_t PhaseModOffsetAt(int index) const noexcept;
    bool Streams(int pin) const noexcept;
    float ValueOf(int pin) const noexcept;
    int Position() const noexcept;

    uint32_t phase_ = 0;
    uint32_t static_increment_ = 0;
    // The table in use is kept while keep_lower_ <= increment <= keep_upper_.
    uint32_t keep_upper_ = 0;
    uint32_t keep_lower_ = 0xFFFFFFFFu;
    const Uwavetable* current_ = nullptr;
    std::shared_ptr<ULookup_Integer> pitch_table_;
    const int32_t* pitch_values_ = nullptr;
    int16_t waveform_ = kSine;
    const Uwavetable* target_ = nullptr;
    const WavetableSet* set_ = nullptr;  // null for the noises
    std::array<float, 6> pink_{};
    float last_sync_ = 0.0f;  // the Sync sample before the current block
    bool smooth_peaks_ = true;
    bool sync_xfade_ = true;
    uint32_t pulse_offset_ = 0;  // phase distance of the two saw readings
    uint32_t sync_gap_ = 0;      // unsynced phase minus synced phase
    int sync_fade_ = 0;          // samples left of a sync fade
    int table_fade_ = 0;         // samples left of a table fade
    Kernel kernel_ = nullptr;
    bool sync_low_ = false;   // Sync at or below 0
    uint32_t pm_offset_ = 0;  // the phase-modulation offset in the phase
    int16_t freq_scale_ = kVoltPerOctave;
    float sample_rate_ = 44100.0f;

    float* pitch_ = nullptr;
    float* width_ = nullptr;
    float* sync_ = nullptr;
    float* phase_mod_ = nullptr;
    float* depth_ = nullptr;
    float* out_ = nullptr;
};

static_assert(PinTableIsValid(ug_oscillator2::Pins(), ug_oscillator2::PN_COUNT));
