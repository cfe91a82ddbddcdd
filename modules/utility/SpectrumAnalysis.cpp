/*
 * Turns 1024 samples into decibel levels. The constructor fills the window table and plans the
 * transform once; Run then weights the samples into work_, executes the plan into bins_ and stores
 * the magnitudes, from which both bands and bins are read. Run writes these members, so one object
 * serves one thread at a time.
 */
#include "modules/utility/SpectrumAnalysis.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

constexpr float kPi = 3.14159265f;  // single precision, as the window is made
constexpr double kLowestBandHz = 10.0;
constexpr double kOctaves = 11.0;
// Keeps log10 away from zero: a silent band reads 10 log10(1e-11 * 0.1025), about -119.9 dB, and a
// silent bin about -130.8 dB.
constexpr double kFloor = 1e-11;
// Scales of the band and bin readings.
constexpr double kBandScale = 0.1025390625;
constexpr double kBinScale = 0.008398438f;

// FFTW's planner is not thread-safe: plans are made and freed under this
// lock, on GUI threads only (the audio thread only executes a plan).
std::mutex& PlannerLock()
{
    static std::mutex lock;
    return lock;
}

}  // namespace

float SpectrumAnalysis::Window(int i) noexcept
{
    const float s = std::sin(static_cast<float>(i) * kPi / static_cast<float>(kSize));
    return s * s;
}

SpectrumAnalysis::SpectrumAnalysis()
{
    for (int i = 0; i < kSize; ++i) window_[static_cast<size_t>(i)] = Window(i);
    const std::lock_guard<std::mutex> guard(PlannerLock());
    work_ = fftwf_alloc_real(kSize);
    auto* bins = fftwf_alloc_complex(kSize / 2 + 1);
    // Held as void* so that the header needs no FFTW include; Run casts it back.
    bins_ = bins;
    // Out of place: bin 512 has a place of its own.
    if (work_ && bins) plan_ = fftwf_plan_dft_r2c_1d(kSize, work_, bins, FFTW_ESTIMATE);
}

SpectrumAnalysis::~SpectrumAnalysis()
{
    const std::lock_guard<std::mutex> guard(PlannerLock());
    if (plan_) fftwf_destroy_plan(plan_);
    fftwf_free(work_);
    fftwf_free(bins_);
}

void SpectrumAnalysis::Run(const float* samples, double sample_rate, float* bin_levels, float* band_levels) noexcept
{
    // Without a plan the caller's arrays and the magnitudes keep their old contents.
    if (!plan_) return;
    for (int i = 0; i < kSize; ++i) work_[i] = samples[i] * window_[static_cast<size_t>(i)];
    fftwf_execute(plan_);
    const auto* bins = static_cast<const fftwf_complex*>(bins_);
    double* s = magnitudes_.data();
    for (int k = 1; k < kBins; ++k) s[k] = std::hypot(static_cast<double>(bins[k][0]), static_cast<double>(bins[k][1]));
    s[0] = std::fabs(static_cast<double>(bins[0][0])) * 0.5;
    s[kBins] = std::fabs(static_cast<double>(bins[kBins][0]));
    s[kBins + 1] = 0.0;

    const double step = kOctaves / kBands;
    const double bins_per_hz = kSize / sample_rate;
    double e = 0.0;
    for (int j = 0; j < kBands; ++j, e += step) {
        // Bands are 1/48 octave wide and centred on 10 * 2^(j/48) Hz, so band 48 lies at 20 Hz;
        // each upper edge meets the next lower one.
        const double lo = kLowestBandHz * std::exp2(e - step / 2) * bins_per_hz + 0.5;
        const double hi = std::min(kLowestBandHz * std::exp2(e + step / 2) * bins_per_hz + 0.5, double{kBins});
        double value = 0.0;
        // A band starting past bin 512 stays at the floor: at 22050 Hz, those from about 11 kHz
        // up.
        if (lo <= kBins && lo <= hi) {
            const auto low = static_cast<int>(lo);
            const auto high = static_cast<int>(hi);
            // Both edges between the same two bins: the interpolated midpoint times the width.
            // Edges 2.2 and 2.6 give (0.6 s[2] + 0.4 s[3]) * 0.4.
            if (low == high) {
                const double m = (lo + hi) / 2;
                const double f = m - std::floor(m);
                value = (s[low] * (1 - f) + f * s[low + 1]) * (hi - lo);
            } else {
                // Otherwise a part cell at each end and whole trapezoids between: edges 2.75 and
                // 4.5 take 0.25 of cell 2, all of cell 3 and 0.5 of cell 4.
                const double f = lo - std::floor(lo);
                value = (f * s[low + 1] + (1 - f) * s[low]) * (1 - f);
                for (int k = low + 1; k < high; ++k) value += (s[k] + s[k + 1]) / 2;
                const double g = hi - std::floor(hi);
                value += g * (s[high] * (1 - g) + g * s[high + 1]);
            }
        }
        band_levels[j] = static_cast<float>(10.0 * std::log10(std::max(value, kFloor) * kBandScale));
    }
    for (int k = 0; k < kBins; ++k)
        bin_levels[k] = static_cast<float>(10.0 * std::log10(std::max(s[k], kFloor) * kBinScale));
}
