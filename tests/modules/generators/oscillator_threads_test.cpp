// Two engines at different sample rates in one process: each builds its own
// pitch table, both read the process-wide wave tables, and both play in
// tune whether they open one after the other (either order) or at once on
// two threads.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "modules/generators/ug_oscillator2.h"
#include "testkit/ChannelRig.h"
#include "testkit/DspMeasure.h"

namespace {

using vn::testkit::ChannelRig;

using Osc = ug_oscillator2;

// One second of a 5 V oscillator at the rate; its measured frequency.
struct Engine {
    explicit Engine(float rate, int waveform) : rate(rate), rig(new Osc(), rate, 128)
    {
        rig.Set(Osc::PN_WAVEFORM, waveform == Osc::kSaw ? u"1" : u"3");
        rig.Set(Osc::PN_PITCH, u"5");
        rig.Record(Osc::PN_AUDIO_OUT);
    }
    void Open() { rig.Start(); }
    double Play()
    {
        const auto out = rig.Run(static_cast<int>(rate) + 128)[0];
        return dsp_measure::EstimateFrequency(std::span(out).subspan(128), rate);
    }
    float rate;
    ChannelRig rig;
};

TEST(OscillatorThreads, EnginesAtTwoRatesPlayInTuneInEitherOrder)
{
    for (bool low_first : {true, false}) {
        Engine low(44100.0f, Osc::kSaw), high(96000.0f, Osc::kTriangle);
        Engine& first = low_first ? low : high;
        Engine& second = low_first ? high : low;
        first.Open();
        const double first_alone = first.Play();
        second.Open();
        // Both keep playing after the second opened at its rate.
        EXPECT_NEAR(first_alone, 440.0, 0.05);
        EXPECT_NEAR(first.Play(), 440.0, 0.05);
        EXPECT_NEAR(second.Play(), 440.0, 0.05);
    }
}

TEST(OscillatorThreads, EnginesOpenAndPlayOnTwoThreadsAtOnce)
{
    const float rates[] = {44100.0f, 48000.0f, 88200.0f, 96000.0f};
    std::vector<double> measured(std::size(rates));
    std::vector<std::thread> threads;
    for (size_t i = 0; i < std::size(rates); ++i) {
        threads.emplace_back([&, i] {
            Engine e(rates[i], i % 2 ? Osc::kSaw : Osc::kTriangle);
            e.Open();
            measured[i] = e.Play();
        });
    }
    for (auto& t : threads) t.join();
    for (size_t i = 0; i < std::size(rates); ++i) EXPECT_NEAR(measured[i], 440.0, 0.05) << rates[i];
}

}  // namespace
