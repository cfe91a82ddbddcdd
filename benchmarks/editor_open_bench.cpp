// Opening the editor of a project with a few hundred panel modules: the
// panel built from the document (frames, titles, "Image2" faces with their
// GUI pins bound and joined), measured, its windows opened and the first
// paint, then closed again, as the plug-in's editor does per open.

#include <benchmark/benchmark.h>

#include "document/CContainer.h"
#include "document/CUG.h"
#include "platform/wnd/Messaging.h"
#include "shell/CVarnolaViewVST.h"
#include "testkit/ProjectBuilder.h"

namespace {

constexpr int kWidth = 1000, kHeight = 800;
constexpr int kColumns = 20;
constexpr int kCellWidth = 50, kCellHeight = 40;

// modules panel modules, half of them sliders with titles, half "Image2"
// faces, on a grid.
struct PanelProject {
    vn::testkit::ProjectBuilder b;

    explicit PanelProject(int modules)
    {
        for (int i = 0; i < modules; ++i) {
            const bool image = i % 2 == 1;
            CUG* module = b.AddModule(b.Root(), CString(image ? u"Image2" : u"Slider"), CString(u"Control"));
            if (!module) continue;
            const int x = (i % kColumns) * kCellWidth;
            const int y = (i / kColumns) * kCellHeight;
            module->SetRect(CVisualOb::kPanelView, DocRect{x, y, x + kCellWidth - 8, y + kCellHeight - 8});
        }
    }
};

void BM_EditorOpenWithPanelModules(benchmark::State& state)
{
    PanelProject project(static_cast<int>(state.range(0)));
    CVarnolaViewVST view;
    view.SetRect(CRect(0, 0, kWidth, kHeight));
    for (auto _ : state) {
        project.b.Root()->CreatePanelView(&view);
        view.Open();
        vn::wnd::RunUntilIdle();
        benchmark::DoNotOptimize(view.GetPanelView());
        view.Close();
        view.ForgetGuiPins();
        view.DeleteOwnedChildren();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EditorOpenWithPanelModules)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);

}  // namespace
