// A played project's panel with a slider's knob and readout and a peak
// meter, in the editor's root view, headless: the knob turned by mouse
// messages and the readout typed into move what the host reads and the
// sound at the next blocks; the host and a program change move both
// faces; the meter shows the level the audio side measures.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "document/CContainer.h"
#include "document/CPlugIO4.h"
#include "document/CUG.h"
#include "document/DocumentRecord.h"
#include "gui/CMyBmpCtrl3.h"
#include "gui/CMyEdit.h"
#include "gui/VisualIterators.h"
#include "parameters/CPatchManager.h"
#include "parameters/GuiPinTypes.h"
#include "parameters/PatchParameter_base.h"
#include "platform/wnd/Input.h"
#include "platform/wnd/Messages.h"
#include "platform/wnd/Messaging.h"
#include "platform/wnd/Roots.h"
#include "registry/IPlug.h"
#include "shell/CVarnolaViewVST.h"
#include "shell/VnVst.h"
#include "testkit/ControlFaceSkin.h"
#include "testkit/GoldenImage.h"
#include "testkit/KeyInput.h"
#include "testkit/ProjectBuilder.h"
#include "testkit/SkinSample.h"
#include "tests/shell/PlayedPanelRig.h"
#include "tests/shell/PluginRig.h"

using namespace shell_test;
using vn::testkit::PinNamed;

namespace {

constexpr int32_t kBlock = kPanelBlock;
constexpr int kEditorWidth = 240, kEditorHeight = 150;
const std::filesystem::path kSource = VN_SOURCE_DIR;

// "Patch": audio in -> "Level Adj" whose second input is the knob "Level"
// -> audio out, and the linear "Peak Meter" "Peak" on the output.
struct FacesDocument {
    FacesDocument()
    {
        patch = b.AddContainer(b.Root(), CString(u"Patch"));
        CUG* io = patch->EnsureIOModule();
        CUG* automator = b.AddModule(patch, CString(u"VN Patch Automator"), CString(u"Automator"));
        if (patch->GetOwnPatchManager() == nullptr) patch->SetPatchManager(new CPatchManager(patch));
        CUG* slider = b.AddModule(patch, CString(u"Slider"), CString(u"Level"));
        CUG* level = b.AddModule(patch, CString(u"Level Adj"), CString(u"Amp"));
        CUG* peak = b.AddModule(patch, CString(u"Peak Meter"), CString(u"Peak"));
        EXPECT_TRUE(io && automator && slider && level && peak);
        b.Connect(patch, io->FindLastSparePlug(), PinNamed(automator, CString(u"MIDI In")));
        b.Connect(patch, io->FindLastSparePlug(), PinNamed(level, CString(u"Input 1")));
        b.Connect(patch, PinNamed(slider, CString(u"Signal Out")), PinNamed(level, CString(u"Input 2")));
        b.Connect(patch, PinNamed(level, CString(u"Output")), io->FindLastSparePlug());
        b.Connect(patch, PinNamed(level, CString(u"Output")), PinNamed(peak, CString(u"Signal in")));
        PinNamed(slider, CString(u"Appearance"))->SetDefault(CString(u"3"));
        PinNamed(peak, CString(u"Response"))->SetDefault(CString(u"1"));
        slider->SetRect(CVisualOb::kPanelView, DocRect{20, 20, 90, 100});
        peak->SetRect(CVisualOb::kPanelView, DocRect{130, 20, 180, 110});
        CPatchManager* patches = patch->GetOwnPatchManager();
        if (PatchParameter_base* knob = patches ? patches->FindParameter(slider, 0) : nullptr)
            knob->SetNormalized(0.5f);
        // The reading is no host parameter.
        if (PatchParameter_base* reading = patches ? patches->FindParameter(peak, 0) : nullptr)
            reading->SetPrivate(true);
        vn::testkit::AddControlFaceImages(*skins->FindSkin(CString(u"default")));
    }

    std::vector<uint8_t> Store() const
    {
        DocumentSettings settings;
        settings.uniqueId = CString(u"CfPr");
        settings.programCount = 4;
        settings.editorWidth = kEditorWidth;
        settings.editorHeight = kEditorHeight;
        return b.StoreDocument(settings, nullptr, skins.get());
    }

    vn::testkit::ProjectBuilder b;
    std::unique_ptr<SkinList> skins = vn::testkit::MakeSampleSkins();
    CContainer* patch = nullptr;
};

CMyBmpCtrl3* StripShowing(CVisualOb* root, const char16_t* image)
{
    std::vector<CMyBmpCtrl3*> strips;
    Collect(root, strips);
    for (CMyBmpCtrl3* strip : strips) {
        auto* name = dynamic_cast<GuiPinIn<CString>*>(strip->GetPin(CMyBmpCtrl3::PN_FILENAME));
        if (name && name->GetValue() == image) return strip;
    }
    return nullptr;
}

}  // namespace

TEST(ControlFacesEditor, KnobReadoutAndMeterDriveAndFollowTheEngine)
{
    RecordingHost host;
    FacesDocument doc;
    ScopedProject project(doc.Store());
    auto p = MakePlugin();
    ASSERT_TRUE(p);
    ASSERT_EQ(p->e->numParams, 1);
    p->Start(44100.0f, kBlock);
    constexpr int32_t level = 0;  // the knob's parameter as the host sees it

    CVarnolaViewVST view;
    view.SetRect(CRect(0, 0, kEditorWidth, kEditorHeight));
    p->Object().GetTopContainer()->CreatePanelView(view);
    view.Open();
    ASSERT_TRUE(view.IsWindowOpen());
    vn::wnd::RunUntilIdle();
    const vn::wnd::HWND root = view.GetSafeHwnd();

    CMyBmpCtrl3* knob = StripShowing(&view, u"knob_med");
    CMyBmpCtrl3* meter = StripShowing(&view, u"bar_graph1");
    std::vector<CMyEdit*> edits;
    Collect(&view, edits);
    ASSERT_TRUE(knob && meter);
    ASSERT_EQ(edits.size(), 1u);
    CMyEdit* readout = edits[0];
    EXPECT_FLOAT_EQ(knob->GetValue(), 0.5f);
    EXPECT_EQ(readout->GetWindowText(), CString(u"5.00"));
    const std::string display = p->Text(effGetParamDisplay, level);

    // Turning the knob down: the host reads the face's value, shows another
    // text, and the sound follows at the next blocks.
    const CPoint middle = knob->GetRectInWindow().CenterPoint();
    Mouse(root, vn::wnd::MouseEvent::Press, middle);
    for (int dy = 4; dy <= 40; dy += 4) Mouse(root, vn::wnd::MouseEvent::Move, middle + CSize(0, dy));
    Mouse(root, vn::wnd::MouseEvent::Release, middle + CSize(0, 40));
    const float dragged = knob->GetValue();
    EXPECT_LT(dragged, 0.5f);
    EXPECT_FLOAT_EQ(p->GetParameter(level), dragged);
    EXPECT_NE(p->Text(effGetParamDisplay, level), display);
    CString shown;
    shown.Format(u"%.2f", 10.0f * dragged);
    EXPECT_EQ(readout->GetWindowText(), shown);
    EXPECT_NEAR(PlayFrames(*p, {1.0f}, kSettleFrames + 4 * kBlock), dragged, 1e-4f);

    // Typing a value into the readout: committed on Enter, the knob and the
    // host follow, and so does the sound.
    const CPoint field = readout->GetRectInWindow().CenterPoint();
    Mouse(root, vn::wnd::MouseEvent::Press, field);
    Mouse(root, vn::wnd::MouseEvent::Release, field);
    vn::testkit::SelectAll(root);
    for (const char16_t c : std::u16string_view(u"2.5"))
        vn::testkit::SendKey(root, c == u'.' ? 0xBE : c, std::u16string_view(&c, 1));
    vn::testkit::SendKey(root, vn::wnd::VK_RETURN, u"\r");
    vn::wnd::RunUntilIdle();
    EXPECT_FLOAT_EQ(p->GetParameter(level), 0.25f);
    EXPECT_FLOAT_EQ(knob->GetValue(), 0.25f);
    EXPECT_EQ(readout->GetWindowText(), CString(u"2.50"));
    EXPECT_NEAR(PlayFrames(*p, {1.0f}, kSettleFrames + 4 * kBlock), 0.25f, 1e-4f);

    // The meter reads the output's peak: 0.25 is 2.5 V on a linear scale of
    // 5 V, half of it, three of its five segments lit.
    PlayFrames(*p, {1.0f}, 44100);
    EXPECT_FLOAT_EQ(meter->GetValue(), 0.5f);
    vn::wnd::RunUntilIdle();
    const vn::gdi::Surface* surface = vn::wnd::RootSurface(root);
    ASSERT_NE(surface, nullptr);
    auto pixel = [&](CPoint at) { return surface->Pixel(at.x, at.y) & 0x00FFFFFFu; };
    const CRect bar = meter->GetRectInWindow();
    const int lit_rows = 3 * vn::testkit::kBarSegmentRows;
    EXPECT_EQ(pixel(CPoint(bar.left + 2, bar.bottom - 2)), vn::gdi::ColorToPixel(vn::testkit::BarLitColour()));
    EXPECT_EQ(pixel(CPoint(bar.left + 2, bar.bottom - lit_rows)), vn::gdi::ColorToPixel(vn::testkit::BarLitColour()));
    EXPECT_EQ(pixel(CPoint(bar.left + 2, bar.bottom - lit_rows - 2)),
              vn::gdi::ColorToPixel(vn::testkit::BarUnlitColour()));
    // The knob's frame of 0.25 (the second of five).
    EXPECT_EQ(pixel(middle), vn::gdi::ColorToPixel(vn::testkit::FaceFrameColour(1)));
    const auto check = vn::testkit::CheckGolden(vn::testkit::ImageOfSurface(*surface),
                                                kSource / "tests/data/golden/controls/control_faces_editor.png",
                                                {.tolerance = 48, .maxDifferentShare = 0.02});
    EXPECT_TRUE(check.ok) << check.message;

    // Host automation moves the knob and its readout.
    p->SetParameter(level, 0.8f);
    PlayFrames(*p, {1.0f}, 2 * kBlock);
    EXPECT_FLOAT_EQ(knob->GetValue(), 0.8f);
    EXPECT_EQ(readout->GetWindowText(), CString(u"8.00"));

    // Another program: both show that program's value.
    p->Dispatch(effSetProgram, 0, 1);
    PlayFrames(*p, {1.0f}, 2 * kBlock);
    EXPECT_FLOAT_EQ(knob->GetValue(), p->GetParameter(level));
    shown.Format(u"%.3f", 10.0f * p->GetParameter(level));
    if (10.0f * p->GetParameter(level) >= 1.0f) shown.Format(u"%.2f", 10.0f * p->GetParameter(level));
    EXPECT_EQ(readout->GetWindowText(), shown);

    view.Close();
    view.ForgetGuiPins();
    view.DeleteOwnedChildren();
}
