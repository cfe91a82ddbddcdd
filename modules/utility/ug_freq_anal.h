#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "engine/ug_base.h"
#include "engine/ug_module.h"
#include "modules/utility/SpectrumAnalysis.h"
#include "modules/utility/SpectrumExchange.h"
#include "registry/ModuleTypeRecord.h"

// "Freq Analyser", processing side: collects 1024 samples of "Signal in",
// windows them, transforms them (FFTW, planned while the engine is
// stopped) and hands its panel 512 linear bins in decibels, each analysis
// moving them a quarter of the way, and 528 bands over eleven octaves from
// 10 Hz. It then waits until the panel has repainted before it collects
// again. The results cross to the panel through a SpectrumExchange.
class ug_freq_anal : public ug_module<ug_freq_anal> {
public:
    enum Pin { PN_SIGNAL_IN, PN_FREQ_SCALE, PN_COUNT };
    static constexpr const char* kClassName = "ug_freq_anal";
    static constexpr auto Pins()
    {
        using M = ug_freq_anal;
        return std::array{
            AudioIn<M>(PN_SIGNAL_IN, u"Signal in", &M::in_, u"0", IO_LINEAR_INPUT),
            ModulePin<M>{PN_FREQ_SCALE,
                         {.name = u"Freq Scale",
                          .datatype = DT_ENUM,
                          .default_text = u"1",
                          .enum_list = u"Linear,Logarithmic",
                          .flags = IO_MINIMISED | IO_AUDIO_NONLINEAR,
                          .notes = u"Switches between 1 Volt per Octave or 1 Volt per kHz response."},
                         &M::frequency_scale_},
        };
    }
    static constexpr ModuleTypeRecord kType{u"Freq Analyser", NAME_FREQ_ANALYSER, GROUP_CONTROLS,
                                            MI_PANEL_GUI | MI_STRUCTURE_VIEW, &CreateInstance};
    static constexpr int kSize = SpectrumAnalysis::kSize;
    static constexpr int kBins = SpectrumFrame::kBins;
    static constexpr int kBands = SpectrumFrame::kBands;
    static_assert(kBins == SpectrumAnalysis::kBins && kBands == SpectrumAnalysis::kBands);
    // What the shown spectrum starts from.
    static constexpr float kInitialLevel = -100.0f;

    ug_freq_anal();

    void Open() override;
    void Close() override;

    // GUI thread: where the panel reads the results. Shared, so that the
    // panel may keep it past the processing object.
    std::shared_ptr<SpectrumExchange> Exchange() const { return exchange_; }
    // Analyses so far.
    uint32_t Analyses() const noexcept { return analyses_; }

private:
    void Collect(int offset, int count) noexcept;
    void Wait(int offset, int count) noexcept;
    static void AnalyseThunk(ug_base* module) noexcept;
    void Analyse() noexcept;
    bool PanelCaughtUp() const noexcept;

    std::array<float, kSize> samples_{};
    int16_t frequency_scale_ = 1;  // the panel's; not read here
    float* in_ = nullptr;
    int fill_ = 0;
    std::array<float, kBins> levels_{};
    std::array<float, kBins> shown_{};
    uint32_t analyses_ = 0;
    // Made at open, so that a module that is never opened plans nothing.
    std::unique_ptr<SpectrumAnalysis> analysis_;
    std::shared_ptr<SpectrumExchange> exchange_;
};

static_assert(PinTableIsValid(ug_freq_anal::Pins(), ug_freq_anal::PN_COUNT));
