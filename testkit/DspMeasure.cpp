/*
 * Measures level, tone amplitude, phase and frequency of sample spans, and makes sines to feed in.
 * The tone functions rest on one idea: multiply the span by a rotating complex number and sum, so
 * that only what turns at the same rate adds up. ToneAmplitude scales that sum, ResponseDb
 * compares two such amplitudes, and ResponsePhase compares two raw sums. No state is kept between
 * calls.
 */
#include "testkit/DspMeasure.h"

#include <cmath>
#include <complex>
#include <limits>
#include <numbers>

namespace dsp_measure {

double Rms(std::span<const float> x)
{
    if (x.empty()) return 0.0;
    double sum = 0.0;
    for (float v : x) sum += static_cast<double>(v) * v;
    return std::sqrt(sum / static_cast<double>(x.size()));
}

double Peak(std::span<const float> x)
{
    double p = 0.0;
    for (float v : x) p = std::max(p, std::fabs(static_cast<double>(v)));
    return p;
}

double LevelDb(std::span<const float> x)
{
    const double r = Rms(x);
    return r > 0.0 ? 20.0 * std::log10(r) : -std::numeric_limits<double>::infinity();
}

namespace {

// The span's component at `frequency`: sum of x[n] e^(-j w n).
std::complex<double> Tone(std::span<const float> x, double frequency, double sample_rate)
{
    const double w = 2.0 * std::numbers::pi * frequency / sample_rate;
    double re = 0.0, im = 0.0;
    for (size_t n = 0; n < x.size(); ++n) {
        re += x[n] * std::cos(w * static_cast<double>(n));
        im -= x[n] * std::sin(w * static_cast<double>(n));
    }
    return {re, im};
}

}  // namespace

double ToneAmplitude(std::span<const float> x, double frequency, double sample_rate)
{
    if (x.empty() || sample_rate <= 0.0) return 0.0;
    // A sine of amplitude A over whole cycles sums to a magnitude of A N / 2, hence the factor 2 /
    // N: amplitude 0.5 over 1000 samples sums to 250, and 2 * 250 / 1000 is 0.5 again.
    return 2.0 * std::abs(Tone(x, frequency, sample_rate)) / static_cast<double>(x.size());
}

double ResponsePhase(std::span<const float> input, std::span<const float> output, double frequency, double sample_rate)
{
    if (input.empty() || output.empty() || sample_rate <= 0.0) return 0.0;
    // Dividing the sums subtracts their angles and wraps the result. An output a quarter cycle
    // late gives -pi/2.
    return std::arg(Tone(output, frequency, sample_rate) / Tone(input, frequency, sample_rate));
}

double WindowedToneAmplitude(std::span<const float> x, double frequency, double sample_rate)
{
    if (x.size() < 2 || sample_rate <= 0.0) return 0.0;
    constexpr double a0 = 0.35875, a1 = 0.48829, a2 = 0.14128, a3 = 0.01168;
    // Tone and window terms turn by fixed angles per sample.
    const std::complex<double> tone_step = std::polar(1.0, -2.0 * std::numbers::pi * frequency / sample_rate);
    const std::complex<double> window_step =
        std::polar(1.0, 2.0 * std::numbers::pi / static_cast<double>(x.size() - 1));
    std::complex<double> tone = 1.0, w1 = 1.0;
    std::complex<double> sum = 0.0;
    double gain = 0.0;
    for (size_t n = 0; n < x.size(); ++n) {
        // w1 makes one turn over the span, so its square and cube supply the cosines of two and
        // three times the angle without further trigonometric calls.
        const std::complex<double> w2 = w1 * w1;
        const std::complex<double> w3 = w2 * w1;
        const double window = a0 - a1 * w1.real() + a2 * w2.real() - a3 * w3.real();
        gain += window;
        sum += window * static_cast<double>(x[n]) * tone;
        tone *= tone_step;
        w1 *= window_step;
    }
    // The window lowers the sum, so its own total takes the place of the sample count in the
    // scaling.
    return 2.0 * std::abs(sum) / gain;
}

double EstimateFrequency(std::span<const float> x, double sample_rate)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (size_t n = 1; n < x.size(); ++n) {
        if (x[n - 1] < 0.0f && x[n] >= 0.0f) {
            // Places the crossing on the straight line between the two samples: -0.25 followed by
            // 0.75 crosses 0.25 of a sample after n - 1. The signs differ, or the second is zero,
            // so the divisor is never zero.
            const double t = static_cast<double>(n - 1) + x[n - 1] / (static_cast<double>(x[n - 1]) - x[n]);
            if (first < 0.0) first = t;
            last = t;
            ++crossings;
        }
    }
    if (crossings < 2) return 0.0;
    // Crossings enclose one period fewer than their count: at 44100 Hz, crossings at 10, 110 and
    // 210 give 44100 * 2 / 200 = 441 Hz.
    return sample_rate * (crossings - 1) / (last - first);
}

double ResponseDb(std::span<const float> input, std::span<const float> output, double frequency, double sample_rate)
{
    const double a = ToneAmplitude(input, frequency, sample_rate);
    const double b = ToneAmplitude(output, frequency, sample_rate);
    // With no input tone there is no ratio to form, so the gain is reported as 0 dB.
    if (a <= 0.0) return 0.0;
    return b > 0.0 ? 20.0 * std::log10(b / a) : -std::numeric_limits<double>::infinity();
}

std::vector<float> Sine(int length, double frequency, double sample_rate, double amplitude)
{
    std::vector<float> v(static_cast<size_t>(std::max(length, 0)));
    for (size_t n = 0; n < v.size(); ++n)
        v[n] = static_cast<float>(amplitude *
                                  std::sin(2.0 * std::numbers::pi * frequency * static_cast<double>(n) / sample_rate));
    return v;
}

}  // namespace dsp_measure
