// "Freq Analyser": its frequency grids and labels, and the spectrum of a
// 1 kHz tone drawn through the real engine with its one peak at the tone's
// bin on either axis.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "controls/Ctl_FreqAn.h"
#include "gui/CMyOwnerDrawn.h"
#include "gui/GuiState.h"
#include "platform/wnd/ModalServices.h"
#include "platform/wnd/Roots.h"
#include "platform/wnd/Windows.h"
#include "registry/IPlug.h"
#include "shell/Startup.h"
#include "testkit/EngineHarness.h"
#include "testkit/GoldenImage.h"
#include "testkit/PanelRig.h"
#include "testkit/ProjectBuilder.h"

using vn::testkit::PinNamed;
using vn::testkit::ProjectBuilder;

TEST(FrequencyAnalyser, GridsAtBothSampleRatesAndTheLogarithmicAxis)
{
    struct Case {
        std::vector<int> lines;
        size_t count;
        int first, last;
    };
    const Case cases[] = {
        {Ctl_FreqAn::LinearGridFrequencies(44100), 20, 20000, 1000},
        {Ctl_FreqAn::LinearGridFrequencies(96000), 45, 45000, 1000},
        {Ctl_FreqAn::LogarithmicGridFrequencies(), 20 + 9 + 8, 20000, 20},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(c.lines.size(), c.count);
        EXPECT_EQ(c.lines.front(), c.first);
        EXPECT_EQ(c.lines.back(), c.last);
    }
    const std::vector<int> log_lines = Ctl_FreqAn::LogarithmicGridFrequencies();
    for (const int f : {19000, 1000, 900, 100, 90})
        EXPECT_NE(std::find(log_lines.begin(), log_lines.end(), f), log_lines.end()) << f;

    struct Label {
        int frequency;
        const char16_t* text;
    };
    for (const Label& l : {Label{1000, u"1k"}, Label{1500, u"1.5k"}, Label{20000, u"20k"}, Label{45000, u"45k"},
                           Label{900, u"900"}, Label{20, u"20"}})
        EXPECT_EQ(Ctl_FreqAn::FrequencyLabel(l.frequency), l.text) << l.frequency;
}

namespace {

// A 1 kHz tone into the analyser, its face 528 x 75 on a panel: y = 5 - dB.
class AnalyserPlaying : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartUpGlobals();
        vn::testkit::ResetGuiState();
        vn::wnd::Headless().Reset();
        analyser = dynamic_cast<Ctl_FreqAn*>(b.AddModule(b.Root(), CString(u"Freq Analyser"), CString(u"FA")));
        ASSERT_NE(analyser, nullptr);
        CUG* tone = b.AddModule(b.Root(), CString(u"1 KHz Tone"), CString(u"Tone"));
        ASSERT_NE(
            b.Connect(b.Root(), PinNamed(tone, CString(u"Signal Out")), PinNamed(analyser, CString(u"Signal in"))),
            nullptr);
        analyser->CreatePanelObject(static_cast<CVisualOb*>(&panel), nullptr);
        ASSERT_FALSE(OwnerDrawnLink::Live().empty());
        face = &OwnerDrawnLink::Live().back()->Self();
        face->SetRect(CRect(0, 0, kW, kH));
        face->Open();
        h.BuildFromDocument(b.Root());
        h.Start();
    }
    void TearDown() override
    {
        if (face) panel.DeleteChild(face);
        vn::testkit::ResetGuiState();
        vn::wnd::Headless().Reset();
    }
    // Plays long enough for the smoothed spectrum to settle, letting the
    // analyser go on after each repaint.
    void Play()
    {
        AudioChannels none;
        for (int block = 0; block < 2000; ++block) {
            h.ProcessBlock(none, none, 64);
            h.TakeGuiMessages();
            analyser->ClearRefreshPending();
        }
        panel.PaintAll();
    }
    // The x of the spectrum's highest bright green pixel above the bottom
    // row (where the logarithmic curve is held).
    int PeakX()
    {
        for (int y = 0; y < kH - 1; ++y) {
            int first = -1, last = -1;
            for (int x = 0; x < kW; ++x) {
                if ((panel.PixelAt(x, y) & 0xFFFFFF) != 0x00FF00) continue;
                if (first < 0) first = x;
                last = x;
            }
            if (first >= 0) return (first + last) / 2;  // the middle of a clipped top
        }
        return -1;
    }

    static constexpr int kW = 528;
    static constexpr int kH = 75;
    ProjectBuilder b;
    vn::testkit::PanelWindow panel{kW, kH};
    EngineHarness h{44100.0f, 64};
    Ctl_FreqAn* analyser = nullptr;
    CVisualOb* face = nullptr;
};

}  // namespace

TEST_F(AnalyserPlaying, BeforeAnyAnalysisTheCurveLiesBelowTheFace)
{
    panel.PaintAll();
    EXPECT_EQ(PeakX(), -1);
    EXPECT_EQ(panel.PixelAt(kW / 2, kH - 1) & 0xFFFFFF, 0x00FF00u);
}

TEST_F(AnalyserPlaying, OnePeakAtTheTonesBinOnEitherAxis)
{
    Play();
    // Linear: bin k = 1000 x 1024 / 44100 = 23.2 lies at x = k x 2 x W / 1024.
    PinNamed(analyser, CString(u"Freq Scale"))->SetDefault(CString(u"0"));
    panel.PaintAll();
    EXPECT_NEAR(PeakX(), 23.2 * 2 * kW / 1024, 1.5);
    // Logarithmic: band i = 528 x log2(1000 / 10) / 11 = 318.9, at x = i x W / 528.
    PinNamed(analyser, CString(u"Freq Scale"))->SetDefault(CString(u"1"));
    panel.PaintAll();
    EXPECT_NEAR(PeakX(), 318.9, 3.0);  // the tone is loud enough to be cut off at the top over a few bands
    const auto check = vn::testkit::CheckGolden(
        vn::testkit::ImageOfSurface(*vn::wnd::RootSurface(panel.Root())),
        std::filesystem::path(VN_SOURCE_DIR) / "tests/data/golden/controls/frequency_analyser.png");
    EXPECT_TRUE(check.ok) << check.message;
}
