// Two engines at 44.1 and 96 kHz in one process, opening at once on two
// threads: the chorus driver's tables are kept per rate and the pitch
// converter's are built once, so each plays in tune at its own rate.
#include <gtest/gtest.h>

#include <latch>
#include <memory>
#include <thread>
#include <vector>

#include "testkit/DspMeasure.h"
#include "tests/module_plugins/LibraryRig.h"

namespace {

using namespace library_test;
using vn::testkit::ChannelRig;

constexpr int kBlock = 128;
constexpr int kDriverOut1 = 6;
constexpr int kPeriodOut = 1;

// One engine: the chorus driver at its default 5 V (440 Hz) and the pitch
// converter given 5 V (the period of 440 Hz).
struct Engine {
    explicit Engine(float rate)
        : rate(rate),
          driver(MakeModule(u"Chorus_Driver2a_QJ2004"), rate, kBlock),
          period(MakeModule(u"Pitch_Volt_to_Time_QJ2004"), rate, kBlock)
    {
        driver.Record(kDriverOut1);
        period.Set(0, u"5");
        period.Record(kPeriodOut);
    }
    void Open()
    {
        driver.Start();
        period.Start();
    }
    void Play()
    {
        const int n = static_cast<int>(rate);
        frequency = dsp_measure::EstimateFrequency(driver.Run(n)[0], rate);
        seconds = period.Run(kBlock)[0].back();
    }
    float rate;
    ChannelRig driver;
    ChannelRig period;
    double frequency = 0.0;
    float seconds = 0.0f;
};

TEST(SignalLibrariesThreads, EnginesAtTwoRatesOpenAtOnceAndEachPlaysInTune)
{
    for (int round = 0; round < 4; ++round) {
        // Made on this thread, as the registry's GUI thread makes them.
        std::vector<std::unique_ptr<Engine>> engines;
        for (const float rate : {44100.0f, 96000.0f}) engines.push_back(std::make_unique<Engine>(rate));
        std::latch together(static_cast<std::ptrdiff_t>(engines.size()));
        std::vector<std::thread> threads;
        for (auto& e : engines) {
            threads.emplace_back([&together, &e] {
                together.arrive_and_wait();
                e->Open();
                e->Play();
            });
        }
        for (auto& t : threads) t.join();
        for (const auto& e : engines) {
            EXPECT_NEAR(e->frequency, 440.0, 0.01) << e->rate;
            EXPECT_NEAR(e->seconds, 1.0f / 4400.0f, 1e-9f) << e->rate;
        }
    }
}

}  // namespace
