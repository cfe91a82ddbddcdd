// The frequency analyser: the window, the bins of a sine at a bin centre and
// between two bins against a double-precision transform, the bands, the
// smoothing of the shown spectrum, the wait for the panel, and the frames
// crossing to the panel's thread whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>
#include <thread>
#include <vector>

#include "engine/Refreshable.h"
#include "modules/utility/SpectrumAnalysis.h"
#include "modules/utility/SpectrumExchange.h"
#include "modules/utility/ug_freq_anal.h"
#include "tests/modules/utility/ModuleTables.h"
#include "tests/modules/utility/ModuleUnderTest.h"

namespace {

// Checks the spectrum analysis at three levels. SpectrumAnalysis is run directly on synthetic
// sines and silence, and its magnitudes are compared with a plain double-precision transform
// computed here. The analyser module is then run on whole streams, and its results are read as
// frames through its SpectrumExchange, including the case where a panel holds a refresh pending.
// Last, the exchange alone is driven by two threads to show that frames stay intact.
constexpr int kN = SpectrumAnalysis::kSize;
constexpr double kRate = 44100.0;
// The readings of a magnitude of 0.
const double kSilentBand = 10.0 * std::log10(1e-11 * 0.1025390625);
// The 1e-11 keeps the logarithm finite at magnitude 0: it contributes -110 dB and the scale factor
// about -20.8, together near -130.8.
const double kSilentBin = 10.0 * std::log10(1e-11 * 0.008398438);

// Makes a sine with the given number of cycles in kN samples. A whole number fits the block
// exactly; a fraction such as 100.5 spreads its energy over neighbouring bins.
std::vector<float> Sine(double bin, double amplitude)
{
    std::vector<float> x(kN);
    for (int n = 0; n < kN; ++n)
        x[static_cast<size_t>(n)] =
            static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * bin * n / kN + 0.3));
    return x;
}

// |DFT| of the windowed samples in double precision (bin 0 halved).
std::vector<double> ReferenceMagnitudes(const std::vector<float>& x)
{
    // One more entry than kBins, because the loop includes bin kBins itself.
    std::vector<double> m(SpectrumAnalysis::kBins + 1);
    for (int k = 0; k <= SpectrumAnalysis::kBins; ++k) {
        double re = 0.0;
        double im = 0.0;
        for (int n = 0; n < kN; ++n) {
            const double w = std::pow(std::sin(n * std::numbers::pi / kN), 2.0);
            const double v = x[static_cast<size_t>(n)] * w;
            re += v * std::cos(2.0 * std::numbers::pi * n * k / kN);
            // The sign of the sine sum doesn't matter, as only the length of (re, im) is used.
            im += v * std::sin(2.0 * std::numbers::pi * n * k / kN);
        }
        m[static_cast<size_t>(k)] = std::hypot(re, im) * (k == 0 ? 0.5 : 1.0);
    }
    return m;
}

TEST(SpectrumAnalysis, WindowIsTheSquaredSine)
{
    for (int i = 0; i < kN; ++i)
        ASSERT_NEAR(SpectrumAnalysis::Window(i), std::pow(std::sin(i * std::numbers::pi / kN), 2.0), 1e-6) << i;
}

TEST(SpectrumAnalysis, BinsOfASineAtABinCentreAndBetweenBins)
{
    SpectrumAnalysis analysis;
    ASSERT_TRUE(analysis.Ready());
    for (const double bin : {100.0, 100.5, 23.2}) {
        const std::vector<float> x = Sine(bin, 0.5);
        std::vector<float> levels(SpectrumAnalysis::kBins);
        std::vector<float> bands(SpectrumAnalysis::kBands);
        analysis.Run(x.data(), kRate, levels.data(), bands.data());
        const std::vector<double> reference = ReferenceMagnitudes(x);
        const double peak = *std::max_element(reference.begin(), reference.end());
        for (int k = 0; k <= SpectrumAnalysis::kBins; ++k) {
            // The tolerance scales with the largest bin, so tiny bins are held to an absolute
            // error and not to a relative one.
            ASSERT_NEAR(analysis.Magnitudes()[static_cast<size_t>(k)], reference[static_cast<size_t>(k)], 1e-5 * peak)
                << bin << " bin " << k;
            // Levels exist only below kBins, so the first test also guards the index. Bins under a
            // thousandth of the peak are skipped: there a small absolute error in the magnitude
            // becomes a large one in decibels.
            if (k < SpectrumAnalysis::kBins && reference[static_cast<size_t>(k)] > 1e-3 * peak) {
                EXPECT_NEAR(levels[static_cast<size_t>(k)],
                            10.0 * std::log10(reference[static_cast<size_t>(k)] * 0.008398438), 1e-3)
                    << bin << " bin " << k;
            }
        }
        if (bin == 100.0) {
            // The squared-sine window: N/4 of the amplitude at the centre,
            // half of that on each side.
            EXPECT_NEAR(analysis.Magnitudes()[100], 0.5 * kN / 4, 1e-3);
            EXPECT_NEAR(analysis.Magnitudes()[99], 0.5 * kN / 8, 1e-3);
            EXPECT_NEAR(analysis.Magnitudes()[101], 0.5 * kN / 8, 1e-3);
        }
        if (bin == 100.5) {
            // 100.5 lies midway between the two bins, so they must share the energy equally.
            EXPECT_NEAR(analysis.Magnitudes()[100], analysis.Magnitudes()[101], 1e-3 * peak);
        }
    }
}

TEST(SpectrumAnalysis, SilenceGivesTheFloorEverywhere)
{
    SpectrumAnalysis analysis;
    const std::vector<float> x(kN, 0.0f);
    std::vector<float> levels(SpectrumAnalysis::kBins);
    std::vector<float> bands(SpectrumAnalysis::kBands);
    // The floor must not depend on the sample rate, not even at 8000 Hz, where the upper bands
    // have no bins.
    for (const double rate : {44100.0, 8000.0}) {
        analysis.Run(x.data(), rate, levels.data(), bands.data());
        for (float b : bands) ASSERT_NEAR(b, kSilentBand, 1e-3);
        for (float l : levels) ASSERT_NEAR(l, kSilentBin, 1e-3);
    }
    EXPECT_NEAR(kSilentBand, -119.9, 0.05);
    EXPECT_NEAR(kSilentBin, -130.8, 0.05);
}

TEST(SpectrumAnalysis, BandsFollowTheSineAndTheUpperBandsOfALowRateAreEmpty)
{
    SpectrumAnalysis analysis;
    std::vector<float> levels(SpectrumAnalysis::kBins);
    std::vector<float> bands(SpectrumAnalysis::kBands);
    // 1 kHz: the band with the most is the one whose centre is nearest.
    const std::vector<float> x = Sine(1000.0 * kN / kRate, 0.5);
    analysis.Run(x.data(), kRate, levels.data(), bands.data());
    const auto loudest = std::max_element(bands.begin(), bands.end()) - bands.begin();
    // Band centres climb from 10 Hz over 11 octaves in kBands equal steps. The check below
    // compares in octaves and allows 2/48 of one either way.
    const double centre = 10.0 * std::exp2(loudest * 11.0 / SpectrumAnalysis::kBands);
    EXPECT_NEAR(std::log2(centre / 1000.0), 0.0, 2.0 / 48.0) << centre;
    // At 8000 Hz, bands above 4 kHz start beyond bin 512.
    analysis.Run(Sine(50.0, 0.5).data(), 8000.0, levels.data(), bands.data());
    for (int j = 0; j < SpectrumAnalysis::kBands; ++j) {
        // Half a step below the centre is the band's lower edge. Turned into a bin number and
        // compared with half a bin added, an edge at 4000 Hz gives 512.5 with kN = 1024, past the
        // last bin, so that band must read silence.
        const double lo_hz = 10.0 * std::exp2((j - 0.5) * 11.0 / SpectrumAnalysis::kBands);
        if (lo_hz * kN / 8000.0 + 0.5 > SpectrumAnalysis::kBins) {
            EXPECT_NEAR(bands[static_cast<size_t>(j)], kSilentBand, 1e-3) << j;
        }
        EXPECT_TRUE(std::isfinite(bands[static_cast<size_t>(j)])) << j;
    }
}

// A document module whose panel never repaints until told to.
class StuckPanel : public Refreshable {
public:
    CString GetTitle() override { return CString(u"analyser"); }
};

TEST(FreqAnalyser, SilenceMovesTheShownSpectrumAQuarterOfTheWayPerAnalysis)
{
    ModuleUnderTest mut(CreateModule(u"Freq Analyser"));
    auto* analyser = static_cast<ug_freq_anal*>(mut.module);
    const auto exchange = analyser->Exchange();
    constexpr int kFrames = 20 * kN;
    mut.Start(kFrames);
    mut.Run(kFrames);
    const SpectrumFrame& frame = exchange->Latest();
    ASSERT_GT(frame.analysis, 4u);
    EXPECT_EQ(frame.analysis, analyser->Analyses());
    // The shown spectrum starts at -100 and closes a quarter of the gap to the floor per analysis,
    // leaving 0.75^n of it after n. After one analysis that is about -130.8 + 30.8*0.75 = -107.7.
    const double expected = kSilentBin + (-100.0 - kSilentBin) * std::pow(0.75, frame.analysis);
    for (float v : frame.spectrum) ASSERT_NEAR(v, expected, 1e-3);
    // Bands sit at the floor with no trace of the gradual approach seen in the spectrum.
    for (float b : frame.bands) ASSERT_NEAR(b, kSilentBand, 1e-3);
}

// With kN = 1024 the tone falls at 1000*1024/44100 = 23.2, between the two bins named.
TEST(FreqAnalyser, ASineAt1kHzPeaksInBins23And24)
{
    ModuleUnderTest mut(CreateModule(u"Freq Analyser"));
    mut.Stream(
        0, [](uint32_t t) { return 0.5f * std::sin(2.0f * 3.14159265f * 1000.0f * static_cast<float>(t) / 44100.0f); });
    constexpr int kFrames = 40 * kN;
    mut.Start(kFrames);
    mut.Run(kFrames);
    const SpectrumFrame& frame = static_cast<ug_freq_anal*>(mut.module)->Exchange()->Latest();
    std::vector<int> order(SpectrumFrame::kBins);
    for (int k = 0; k < SpectrumFrame::kBins; ++k) order[static_cast<size_t>(k)] = k;
    // Orders bin numbers by their level, and only as far as the top two; min and max below make it
    // irrelevant which of them is louder.
    std::partial_sort(order.begin(), order.begin() + 2, order.end(), [&](int a, int b) {
        return frame.spectrum[static_cast<size_t>(a)] > frame.spectrum[static_cast<size_t>(b)];
    });
    EXPECT_EQ(std::min(order[0], order[1]), 23);
    EXPECT_EQ(std::max(order[0], order[1]), 24);
}

TEST(FreqAnalyser, CollectsNothingWhileThePanelHasNotRepainted)
{
    StuckPanel panel;
    ModuleUnderTest mut(CreateModule(u"Freq Analyser"));
    auto* analyser = static_cast<ug_freq_anal*>(mut.module);
    // Attached before Start, so the very first analysis already meets a panel that leaves its
    // refresh pending.
    mut.module->document_object = &panel;
    mut.Start(30 * kN);
    mut.Run(10 * kN);
    // The first analysis, and the one scheduled at open on the same samples.
    EXPECT_EQ(analyser->Analyses(), 2u);
    EXPECT_TRUE(panel.IsRefreshPending());
    // Plays the part of the repaint. It lets one more analysis through, which leaves the panel
    // pending again, so the count rises only from 2 to 3 over the next 2*kN samples.
    panel.ClearRefreshPending();
    mut.Run(2 * kN);
    EXPECT_EQ(analyser->Analyses(), 3u);
    // Detaches the local panel before the module under test is torn down.
    mut.module->document_object = nullptr;
}

// The panel's thread reads frames while the audio thread publishes them:
// every frame read is whole (all its values from one analysis) and they
// never go back in time.
TEST(SpectrumExchangeThreads, FramesCrossWhole)
{
    SpectrumExchange exchange;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (uint32_t n = 1; n <= 20000; ++n) {
            SpectrumFrame& f = exchange.Back();
            // Writes the frame's own number into every value, so a frame mixed from two analyses
            // shows unequal values. Numbers up to 20000 are exact in a float, which makes the
            // comparison with == valid.
            f.spectrum.fill(static_cast<float>(n));
            f.bands.fill(static_cast<float>(n));
            f.analysis = n;
            exchange.Publish();
        }
        done = true;
    });
    uint32_t last = 0;
    bool whole = true;
    while (!done.load()) {
        const SpectrumFrame& f = exchange.Latest();
        const auto n = static_cast<float>(f.analysis);
        // Failures are gathered in a flag, because leaving the test early would destroy a thread
        // that is still joinable and end the process. The same frame may be read twice, hence >=;
        // a read before the first publish must give a uniform frame too.
        whole = whole && f.analysis >= last &&
                std::all_of(f.spectrum.begin(), f.spectrum.end(), [n](float v) { return v == n; }) &&
                std::all_of(f.bands.begin(), f.bands.end(), [n](float v) { return v == n; });
        last = f.analysis;
    }
    writer.join();
    EXPECT_TRUE(whole);
    // After the join all publishes are finished, so the reader must now get the last frame, even
    // if the loop ended before seeing it.
    EXPECT_EQ(exchange.Latest().analysis, 20000u);
}

TEST(FreqAnalyser, Registered)
{
    utility_test::ExpectRegistration({u"Freq Analyser", 0x180, 468, 32828, "ug_freq_anal"});
}

}  // namespace
