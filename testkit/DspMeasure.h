#pragma once
#include <span>
#include <vector>

// Measurements on rendered audio, in double precision.
namespace dsp_measure {

double Rms(std::span<const float> x);
double Peak(std::span<const float> x);
// 20 log10 of the RMS level; -inf for silence.
double LevelDb(std::span<const float> x);
// Amplitude of the sinusoid at `frequency` Hz (Goertzel over the whole span).
double ToneAmplitude(std::span<const float> x, double frequency, double sample_rate);
// The same under a 4-term Blackman-Harris window: a component further than
// four bins (4 sample_rate / size Hz) away leaks less than -92 dB into it.
double WindowedToneAmplitude(std::span<const float> x, double frequency, double sample_rate);
// Frequency from the mean distance of rising zero crossings (linear
// interpolation between samples); 0 when fewer than two crossings.
double EstimateFrequency(std::span<const float> x, double sample_rate);
// Gain in dB at `frequency`: output tone amplitude over input tone amplitude.
double ResponseDb(std::span<const float> input, std::span<const float> output, double frequency, double sample_rate);
// Phase of the output's tone at `frequency` against the input's, in radians
// within (-pi, pi]; both spans start at the same sample.
double ResponsePhase(std::span<const float> input, std::span<const float> output, double frequency, double sample_rate);
// A sine of the given amplitude and frequency.
std::vector<float> Sine(int length, double frequency, double sample_rate, double amplitude = 1.0);

}  // namespace dsp_measure
