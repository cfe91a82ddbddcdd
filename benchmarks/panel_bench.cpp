// Speed of panel painting through the shared tile: a 480 x 320 panel
// covered with skin images (knob frames with transparent and half
// transparent pixels, a gradient of transparency blended in linear light,
// mask images drawn in a colour), painted whole and painted for one
// 40 x 40 dirty rectangle.

#include <benchmark/benchmark.h>

#include <memory>

#include "platform/wnd/Painting.h"
#include "testkit/PanelRig.h"
#include "testkit/SkinSample.h"

namespace {

constexpr int kWidth = 480, kHeight = 320;
constexpr int kCell = 16;

// The panel: one image per 16 x 16 cell, cycling through the kinds.
struct SkinnedPanel {
    std::unique_ptr<SkinList> skins = vn::testkit::MakeSampleSkins();
    vn::testkit::PanelWindow window{kWidth, kHeight};

    SkinnedPanel()
    {
        SkinInfo* skin = skins->FindSkin(CString(u"default"));
        window.SetSkin(skin);
        const SharedRef<CAnimBitmap> knob = skin->GetBitmap(CString(u"knob"), kSkinColourImage);
        const SharedRef<CAnimBitmap> meter = skin->GetBitmap(CString(u"meter"), kSkinColourImage);
        const SharedRef<CAnimBitmap> dot = skin->GetBitmap(CString(u"dot"), kSkinMaskImage);
        int n = 0;
        for (int y = 0; y < kHeight; y += kCell) {
            for (int x = 0; x < kWidth; x += kCell, ++n) {
                vn::testkit::SkinFrameView* view = nullptr;
                switch (n % 3) {
                case 0:
                    view = new vn::testkit::SkinFrameView(knob, n % 4);
                    break;
                case 1:
                    view = new vn::testkit::SkinFrameView(meter, 0, vn::testkit::SkinBlit::Gamma);
                    break;
                default:
                    view =
                        new vn::testkit::SkinFrameView(dot, 0, vn::testkit::SkinBlit::Mask, vn::gdi::RGB(30, 90, 200));
                    break;
                }
                window.AddOwnedChild(view);
                view->SetRect(CRect(CPoint(x, y), view->Measure(kCell, kCell)));
            }
        }
        window.OpenChildren();
        window.PaintAll();
    }
};

void BM_PanelFullRepaint(benchmark::State& state)
{
    SkinnedPanel panel;
    for (auto _ : state) {
        vn::wnd::InvalidateRect(panel.window.Root(), nullptr, false);
        panel.window.PaintPending();
    }
    state.counters["pixels/s"] =
        benchmark::Counter(static_cast<double>(kWidth * kHeight) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PanelFullRepaint)->Unit(benchmark::kMicrosecond);

void BM_PanelDirtyRectangle40(benchmark::State& state)
{
    SkinnedPanel panel;
    const CRect dirty(203, 141, 243, 181);
    for (auto _ : state) {
        vn::wnd::InvalidateRect(panel.window.Root(), &dirty, false);
        panel.window.PaintPending();
    }
}
BENCHMARK(BM_PanelDirtyRectangle40)->Unit(benchmark::kMicrosecond);

}  // namespace
