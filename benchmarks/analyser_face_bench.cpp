// One repaint of the frequency analyser's face after its "refr": a 256 x
// 100 face with the sample skin's text styles, showing a full spectrum, on
// either frequency axis.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "controls/Ctl_FreqAn.h"
#include "gui/CMyOwnerDrawn.h"
#include "registry/IPlug.h"
#include "testkit/PanelRig.h"
#include "testkit/ProjectBuilder.h"
#include "testkit/SkinSample.h"

namespace {

// Times one Refresh() followed by PaintPending() on a single analyser face. All preparation stays
// outside the loop: the spectrum frame is filled and published, handed to the analyser as its
// source, and then the face is created, sized and opened. The benchmark's argument becomes the
// "Freq Scale" default before the face exists.
void BM_AnalyserRepaintAfterRefresh(benchmark::State& state)
{
    std::unique_ptr<SkinList> skins = vn::testkit::MakeSampleSkins();
    vn::testkit::ProjectBuilder builder;
    vn::testkit::PanelWindow panel(256, 100);
    panel.SetSkin(skins->FindSkin(CString(u"default")));
    auto* analyser = dynamic_cast<Ctl_FreqAn*>(builder.AddModule(builder.Root(), CString(u"Freq Analyser")));
    if (!analyser) {
        state.SkipWithError("no analyser");
        return;
    }
    vn::testkit::PinNamed(analyser, CString(u"Freq Scale"))->SetDefault(CString(state.range(0) ? u"1" : u"0"));
    auto spectrum = std::make_shared<SpectrumExchange>();
    SpectrumFrame& frame = spectrum->Back();
    // The spectrum swings between -110 and -10, starting at -60 for k = 0.
    for (size_t k = 0; k < frame.spectrum.size(); ++k) frame.spectrum[k] = -60.0f + 50.0f * std::sin(0.1f * k);
    for (size_t i = 0; i < frame.bands.size(); ++i) frame.bands[i] = -60.0f + 50.0f * std::cos(0.05f * i);
    frame.analysis = 1;
    spectrum->Publish();
    analyser->SetSpectrumSource(spectrum);
    analyser->CreatePanelObject(static_cast<CVisualOb*>(&panel), nullptr);
    // The face is taken from the back of the live list, so no other owner-drawn object may be
    // created in between.
    CVisualOb* face = &OwnerDrawnLink::Live().back()->Self();
    face->SetRect(CRect(0, 0, 256, 100));
    face->Open();
    // The first full paint is left out of the timing.
    panel.PaintAll();
    for (auto _ : state) {
        analyser->Refresh();  // what "refr" does
        panel.PaintPending();
    }
    panel.DeleteChild(face);
}
BENCHMARK(BM_AnalyserRepaintAfterRefresh)->Arg(0)->Arg(1)->ArgName("logarithmic")->Unit(benchmark::kMicrosecond);

}  // namespace
