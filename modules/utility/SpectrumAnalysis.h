#pragma once
// One analysis of the frequency analyser: 1024 samples windowed with
// sin(i pi / 1024)^2 and transformed (FFTW, single precision), then read as
// 512 linear bins and 528 bands spaced logarithmically over eleven octaves
// from 10 Hz, both in decibels. The plan and its arrays are made by the
// constructor (never on the audio thread); Run allocates nothing.
#include <array>

struct fftwf_plan_s;

class SpectrumAnalysis {
public:
    static constexpr int kSize = 1024;
    static constexpr int kBins = 512;
    static constexpr int kBands = 528;

    SpectrumAnalysis();
    ~SpectrumAnalysis();
    SpectrumAnalysis(const SpectrumAnalysis&) = delete;
    SpectrumAnalysis& operator=(const SpectrumAnalysis&) = delete;

    // False when FFTW could not make the plan; Run then does nothing.
    bool Ready() const noexcept { return plan_ != nullptr; }
    // The window weight of sample i.
    static float Window(int i) noexcept;

    // The levels of the bins and the bands of `samples` at `sample_rate`.
    void Run(const float* samples, double sample_rate, float* bin_levels, float* band_levels) noexcept;

    // Magnitudes of bins 0 to 512 of the last run (bin 0 halved).
    const std::array<double, kBins + 2>& Magnitudes() const noexcept { return magnitudes_; }

private:
    std::array<float, kSize> window_{};
    // Bins 0 to 512, and one zero past the end that the band sums may touch
    // with a weight of 0.
    std::array<double, kBins + 2> magnitudes_{};
    float* work_ = nullptr;
    void* bins_ = nullptr;
    fftwf_plan_s* plan_ = nullptr;
};
