// The wave shapers' panels in a played project: a point dragged on the
// "WaveShaper" face and a formula edited in the "WaveShaper2" label change
// what the shapers make of a known input, from the block after the change
// has crossed to the audio side.
#include <gtest/gtest.h>

#include <memory>

#include "controls/Ctl_WaveShape.h"
#include "controls/Ctl_WaveShape2.h"
#include "document/CContainer.h"
#include "document/CPlugIO4.h"
#include "document/CUG.h"
#include "document/CVarnolaDocBase.h"
#include "gui/CMyOwnerDrawn.h"
#include "gui/GuiState.h"
#include "gui/SkinList.h"
#include "parameters/CPatchManager.h"
#include "platform/wnd/Input.h"
#include "platform/wnd/Messaging.h"
#include "platform/wnd/ModalServices.h"
#include "shell/CVarnolaDocVST.h"
#include "shell/DocumentProject.h"
#include "testkit/PanelRig.h"
#include "testkit/ProjectBuilder.h"
#include "testkit/SkinSample.h"
#include "tests/shell/PluginRig.h"

using namespace shell_test;
using vn::testkit::PinNamed;
using Kind = vn::wnd::MouseEvent::Kind;

namespace {

constexpr int32_t kBlock = 64;
// Blocks until a GUI change has been served to the audio side, and one more.
constexpr int kServedBlocks = kQueueServiceFrames / kBlock + 2;

// "Patch": the left input through "Shape" (points), the right one through
// "Formula", to the outputs.
std::vector<uint8_t> ShaperProject()
{
    vn::testkit::ProjectBuilder b;
    CContainer* patch = b.AddContainer(b.Root(), CString(u"Patch"));
    CUG* io = patch->EnsureIOModule();
    CUG* automator = b.AddModule(patch, CString(u"VN Patch Automator"), CString(u"Automator"));
    if (patch->GetOwnPatchManager() == nullptr) patch->SetPatchManager(new CPatchManager(patch));
    CUG* shape = b.AddModule(patch, CString(u"WaveShaper"), CString(u"Shape"));
    CUG* formula = b.AddModule(patch, CString(u"WaveShaper2"), CString(u"Formula"));
    EXPECT_TRUE(io && automator && shape && formula);
    b.Connect(patch, io->FindLastSparePlug(), PinNamed(automator, CString(u"MIDI In")));
    b.Connect(patch, io->FindLastSparePlug(), PinNamed(shape, CString(u"Signal In")));
    b.Connect(patch, io->FindLastSparePlug(), PinNamed(formula, CString(u"Signal In")));
    b.Connect(patch, PinNamed(shape, CString(u"Signal Out")), io->FindLastSparePlug());
    b.Connect(patch, PinNamed(formula, CString(u"Signal Out")), io->FindLastSparePlug());
    DocumentSettings settings;
    settings.uniqueId = CString(u"WsPn");
    settings.programCount = 2;
    return b.StoreDocument(settings);
}

CUG* FindModule(CContainer* container, const char16_t* title)
{
    for (POSITION pos = container->GetFirstModulePosition(); pos;) {
        CUG* module = container->GetNextModule(pos);
        if (module && module->GetTitle() == title) return module;
        if (auto* inner = dynamic_cast<CContainer*>(module))
            if (CUG* found = FindModule(inner, title)) return found;
    }
    return nullptr;
}

}  // namespace

TEST(WaveShaperPanels, DraggedPointAndEditedFormulaChangeTheTransfer)
{
    RecordingHost host;
    ScopedProject project(ShaperProject());
    auto p = MakePlugin();
    ASSERT_TRUE(p);
    auto* document = dynamic_cast<DocumentProject*>(p->Object().GetApp().GetDocument());
    ASSERT_NE(document, nullptr);
    CContainer* root = document->GetDocumentObject()->GetRootContainer();
    auto* shape = dynamic_cast<Ctl_WaveShape*>(FindModule(root, u"Shape"));
    auto* formula = dynamic_cast<Ctl_WaveShape2*>(FindModule(root, u"Formula"));
    ASSERT_TRUE(shape && formula);
    p->Start(44100.0f, kBlock);

    // 2 V in: the diagonal gives 2 V, the default formula 5 sin(2 / pi) V.
    std::vector<std::vector<float>> out = RunConstant(*p, 0.2f, 0.2f, kBlock, kServedBlocks);
    EXPECT_NEAR(out[0].back(), 0.2f, 1e-3);
    EXPECT_NEAR(out[1].back(), 0.2972f, 1e-3);

    // The face, 200 x 160: point 7 (2 V) lies at (140, 48); 32 pixels up is 1 V.
    vn::testkit::ResetGuiState();
    vn::wnd::Headless().Reset();
    std::unique_ptr<SkinList> skins = vn::testkit::MakeSampleSkins();
    vn::testkit::PanelWindow panel(220, 180);
    panel.SetSkin(skins->FindSkin(CString(u"default")));
    shape->CreatePanelObject(static_cast<CVisualOb*>(&panel), nullptr);
    ASSERT_FALSE(OwnerDrawnLink::Live().empty());
    CVisualOb* face = &OwnerDrawnLink::Live().back()->Self();
    face->SetRect(CRect(CPoint(0, 0), CSize(200, 160)));
    face->Open();
    panel.PaintAll();
    const auto mouse = [&panel](Kind kind, int x, int y) {
        vn::wnd::MouseEvent e;
        e.kind = kind;
        e.point = CPoint(x, y);
        vn::wnd::InjectMouse(panel.Root(), e);
        vn::wnd::RunUntilIdle();
    };
    mouse(Kind::Press, 140, 48);
    mouse(Kind::Move, 140, 16);
    mouse(Kind::Release, 140, 16);
    EXPECT_EQ(shape->Points()[7], (WaveShapePoint{70.0f, 20.0f}));
    // And the formula, as the label's edit sets it.
    formula->SetShapeText(CString(u"x*2"));

    out = RunConstant(*p, 0.2f, 0.2f, kBlock, kServedBlocks);
    EXPECT_NEAR(out[0].back(), 0.3f, 1e-3);
    EXPECT_NEAR(out[1].back(), 0.4f, 1e-3);
    // The inputs at 0 V still meet the unchanged parts of the curves.
    out = RunConstant(*p, 0.0f, -0.1f, kBlock, 2);
    EXPECT_NEAR(out[0].back(), 0.0f, 1e-3);
    EXPECT_NEAR(out[1].back(), -0.2f, 1e-3);
    panel.DeleteChild(face);
    vn::testkit::ResetGuiState();
}
