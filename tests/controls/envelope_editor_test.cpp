// "Multistage Env": the editor's segment text and table, its edits by mouse,
// menu and keys on a real panel face, its painting, and the processing side
// following a drag at the next block.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "controls/Ctl_Env_Edit.h"
#include "engine/ug_vst_out.h"
#include "gui/CMyOwnerDrawn.h"
#include "gui/ContextMenuBuilder.h"
#include "gui/GuiState.h"
#include "modules/generators/ug_envelope_ms.h"
#include "platform/wnd/Input.h"
#include "platform/wnd/Messages.h"
#include "platform/wnd/Messaging.h"
#include "platform/wnd/ModalServices.h"
#include "platform/wnd/Roots.h"
#include "platform/wnd/Windows.h"
#include "shell/Startup.h"
#include "testkit/EngineHarness.h"
#include "testkit/GoldenImage.h"
#include "testkit/PanelRig.h"
#include "testkit/SkinSample.h"
#include "tests/controls/ControlRig.h"

using controls_test::ControlRig;
using controls_test::Utf8;
using vn::testkit::PanelWindow;
using vn::testkit::PinNamed;
using Kind = vn::wnd::MouseEvent::Kind;

namespace {

const std::filesystem::path kSource = VN_SOURCE_DIR;
constexpr const char16_t* kWrittenDefault = u"(0.100000,1.000000)S(0.400000,0.800000)(1.000000,0.000000)";

// A 150 x 100 face at (10, 10) of a panel: with the initial span of 3 s,
// 50 pixels are one second and the level 1.0 is the top edge.
class EnvelopeFace : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartUpGlobals();
        vn::testkit::ResetGuiState();
        vn::wnd::Headless().Reset();
        env = rig.Add<Ctl_Env_Edit>(u"Multistage Env", u"Env");
        ASSERT_NE(env, nullptr);
    }
    void TearDown() override
    {
        if (face) panel.DeleteChild(face);
        vn::testkit::ResetGuiState();
        vn::wnd::Headless().Reset();
    }
    CVisualOb* MakeFace()
    {
        panel.SetSkin(skins->FindSkin(CString(u"default")));
        env->CreatePanelObject(static_cast<CVisualOb*>(&panel), nullptr);
        if (OwnerDrawnLink::Live().empty()) return nullptr;
        face = &OwnerDrawnLink::Live().back()->Self();
        face->SetRect(CRect(kAt, CSize(kW, kH)));
        face->Open();
        panel.PaintAll();
        return face;
    }
    void Mouse(Kind kind, int x, int y) { controls_test::SendMouse(panel.Root(), kind, kAt + CSize(x, y)); }
    void Drag(int from_x, int from_y, int to_x, int to_y)
    {
        controls_test::SendDrag(panel.Root(), kAt + CSize(from_x, from_y), kAt + CSize(to_x, to_y));
    }
    std::u16string Text() { return std::u16string(env->GetValueText(-1).view()); }

    static constexpr int kW = 150;
    static constexpr int kH = 100;
    static constexpr CPoint kAt{10, 10};
    std::unique_ptr<SkinList> skins = vn::testkit::MakeSampleSkins();
    ControlRig rig;
    PanelWindow panel{200, 150};
    Ctl_Env_Edit* env = nullptr;
    CVisualOb* face = nullptr;
};

struct MenuItems : IContextMenuBuilder {
    int ShowMenu(int, int, CWnd*) override { return 0; }
    void AddAutoItem(CVisualOb*, int, std::u16string_view, int, int) override {}
    void AddCommand(CVisualOb*, int id, std::u16string_view text, int, int kind) override
    {
        items.push_back(std::u16string(text) + (kind == kMenuCheckedEntry ? u"*" : u""));
        ids.push_back(id);
    }
    void AddPopup(vn::wnd::HMENU, std::u16string_view, int) override {}
    std::vector<std::u16string> items;
    std::vector<int> ids;
};

}  // namespace

TEST_F(EnvelopeFace, EmptyValueStartsTheDefaultEnvelopeAndItsTextAndTable)
{
    EXPECT_EQ(Text(), u"");
    ASSERT_EQ(env->Segments().size(), 3u);
    EXPECT_EQ(env->Sustain(), 1);
    env->SetValueText(-1, CString(Ctl_Env_Edit::kDefaultEnvelope));
    EXPECT_EQ(std::u16string(env->SegmentText().view()), kWrittenDefault);

    const std::vector<EnvSegmentRecord> table = env->BuildSegmentTable();
    const std::vector<EnvSegmentRecord> expected = {
        {1.0f, 10.0f, 0}, {0.8f, 2.0f / 3.0f, 1}, {0.0f, 4.0f / 3.0f, 2}, {0.0f, 10.0f, 2}};
    ASSERT_EQ(table.size(), expected.size());
    for (size_t i = 0; i < table.size(); ++i) {
        EXPECT_FLOAT_EQ(table[i].level, expected[i].level) << i;
        EXPECT_NEAR(table[i].rate, expected[i].rate, 1e-4) << i;
        EXPECT_EQ(table[i].kind, expected[i].kind) << i;
    }
}

TEST_F(EnvelopeFace, SegmentTextsAndTheirTables)
{
    struct Case {
        const char16_t* text;
        std::vector<env_seg> segments;  // level, time
        int sustain;
        std::vector<float> rates;
        std::vector<int> kinds;  // without the closing record
    };
    const Case cases[] = {
        // Two points at the same time: the rate is taken over 0.0001 s.
        {u"(0.5,0.5)(0.5,0.0)", {{0.5f, 0.5f}, {0.0f, 0.5f}}, -1, {1.0f, 5000.0f}, {0, 2}},
        // A sustain mark on the last segment reaches the table as "last" only.
        {u"(0.2,0.4)S(1.0,0.0)", {{0.4f, 0.2f}, {0.0f, 1.0f}}, 1, {2.0f, 0.5f}, {0, 2}},
        // Other characters are skipped; an empty level reads as 0.
        {u"x(0.2,0.5)junk(0.3,)", {{0.5f, 0.2f}, {0.0f, 0.3f}}, -1, {2.5f, 5.0f}, {0, 2}},
        // Reading stops at a text without ")" or with ")" first.
        {u"(0.1,0.5)(0.3,0.2", {{0.5f, 0.1f}}, -1, {5.0f}, {2}},
        {u")(0.1,0.5)", {}, -1, {}, {}},
    };
    for (const Case& c : cases) {
        env->SetValueText(-1, CString(c.text));
        const std::string label = Utf8(c.text);
        ASSERT_EQ(env->Segments().size(), c.segments.size()) << label;
        for (size_t i = 0; i < c.segments.size(); ++i) {
            EXPECT_FLOAT_EQ(env->Segments()[i].level, c.segments[i].level) << label << " " << i;
            EXPECT_FLOAT_EQ(env->Segments()[i].time, c.segments[i].time) << label << " " << i;
        }
        EXPECT_EQ(env->Sustain(), c.sustain) << label;
        const std::vector<EnvSegmentRecord> table = env->BuildSegmentTable();
        ASSERT_EQ(table.size(), c.rates.size() + 1) << label;
        for (size_t i = 0; i < c.rates.size(); ++i) {
            EXPECT_NEAR(table[i].rate, c.rates[i], c.rates[i] * 1e-3) << label << " " << i;
            EXPECT_EQ(table[i].kind, c.kinds[i]) << label << " " << i;
        }
        EXPECT_EQ(table.back().kind, EnvSegmentRecord::kLast) << label;
        EXPECT_FLOAT_EQ(table.back().rate, 10.0f) << label;
    }
}

TEST_F(EnvelopeFace, DraggedPointsStayBetweenTheirNeighboursAndInRange)
{
    ASSERT_NE(MakeFace(), nullptr);
    env->SetValueText(-1, CString(Ctl_Env_Edit::kDefaultEnvelope));
    // The sustain point (0.4 s, 0.8) lies at (20, 10).
    struct Case {
        int to_x, to_y;
        const char16_t* text;
    };
    const Case cases[] = {
        {30, 20, u"(0.100000,1.000000)S(0.600000,0.600000)(1.000000,0.000000)"},
        // Past the next point in time and above the top: held at both.
        {140, -90, u"(0.100000,1.000000)S(1.000000,1.000000)(1.000000,0.000000)"},
        // Before the previous point and below the bottom.
        {1, 400, u"(0.100000,1.000000)S(0.100000,-1.000000)(1.000000,0.000000)"},
    };
    for (const Case& c : cases) {
        env->SetValueText(-1, CString(Ctl_Env_Edit::kDefaultEnvelope));
        Drag(20, 10, c.to_x, c.to_y);
        EXPECT_EQ(Text(), c.text) << c.to_x << "," << c.to_y;
        EXPECT_EQ(env->Selected(), 1);
    }
    // The last point keeps level 0 however it is dragged.
    env->SetValueText(-1, CString(Ctl_Env_Edit::kDefaultEnvelope));
    Drag(50, 50, 60, 5);
    EXPECT_EQ(Text(), u"(0.100000,1.000000)S(0.400000,0.800000)(1.200000,0.000000)");
}

TEST_F(EnvelopeFace, PanningRightStopsTenPixelsFromTheLeftEdgeAndZoomStaysInItsLimits)
{
    ASSERT_NE(MakeFace(), nullptr);
    Drag(100, 90, 140, 90);  // no point there: pans right
    EXPECT_FLOAT_EQ(env->Scroll(), 3.0f * 10 / kW);
    Drag(140, 90, 40, 90);  // to the left, without a limit
    EXPECT_FLOAT_EQ(env->Scroll(), 3.0f * 10 / kW - 2.0f);
    // The zoom buttons: "+" narrows the span, "-" widens it; held, they repeat.
    Mouse(Kind::Press, kW - 20, 5);
    EXPECT_FLOAT_EQ(env->Span(), 3.0f / 1.1f);
    EXPECT_EQ(env->Repeat(), Ctl_Env_Edit::kZoomIn);
    for (int i = 0; i < 200; ++i) env->OnIdle();
    EXPECT_FLOAT_EQ(env->Span(), Ctl_Env_Edit::kMinimumSpan);
    Mouse(Kind::Release, kW - 20, 5);
    EXPECT_FALSE(env->OnIdle());
    Mouse(Kind::Press, kW - 5, 5);
    Mouse(Kind::Release, kW - 5, 5);
    EXPECT_FLOAT_EQ(env->Span(), Ctl_Env_Edit::kMinimumSpan * 1.1f);
}

TEST_F(EnvelopeFace, MenuDeletesInsertsAndMarksButNeverDeletesTheLast)
{
    ASSERT_NE(MakeFace(), nullptr);
    struct Case {
        int x, y;
        std::vector<std::u16string> items;
    };
    const Case cases[] = {
        {90, 80, {}},
        {5, 0, {u"Del Segment", u"Ins Segment", u"Sustain Seg"}},
        {20, 10, {u"Del Segment", u"Ins Segment", u"Sustain Seg*"}},
        {50, 50, {u"Ins Segment", u"Sustain Seg"}},
    };
    for (const Case& c : cases) {
        MenuItems menu;
        env->BuildContextMenu(face, &menu, c.x, c.y);
        EXPECT_EQ(menu.items, c.items) << c.x << "," << c.y;
    }
    // Commands come back through the face, as a context menu sends them.
    // The last segment is selected now: a delete is refused.
    face->OnContextMenuCommand(Ctl_Env_Edit::kDeleteSegment, 0, 0);
    EXPECT_EQ(env->Segments().size(), 3u);
    // Insert before the last: the mean of it and the sustain point.
    face->OnContextMenuCommand(Ctl_Env_Edit::kInsertSegment, 0, 0);
    ASSERT_EQ(env->Segments().size(), 4u);
    EXPECT_FLOAT_EQ(env->Segments()[2].time, 0.7f);
    EXPECT_FLOAT_EQ(env->Segments()[2].level, 0.4f);
    EXPECT_EQ(env->Sustain(), 1);
    // Deleting the sustain segment leaves none.
    MenuItems menu;
    env->BuildContextMenu(face, &menu, 20, 10);
    face->OnContextMenuCommand(Ctl_Env_Edit::kDeleteSegment, 0, 0);
    EXPECT_EQ(env->Segments().size(), 3u);
    EXPECT_EQ(env->Sustain(), -1);
    EXPECT_EQ(env->Selected(), -1);
    // Menu commands leave the value text alone.
    EXPECT_EQ(Text(), u"");
}

TEST_F(EnvelopeFace, PaintsAxesPointsAndTheSelectedSegment)
{
    ASSERT_NE(MakeFace(), nullptr);
    env->SetValueText(-1, CString(Ctl_Env_Edit::kDefaultEnvelope));
    Mouse(Kind::Press, 20, 10);  // selects the sustain point
    Mouse(Kind::Release, 20, 10);
    panel.PaintAll();
    const auto at = [&](int x, int y) { return panel.PixelAt(kAt.x + x, kAt.y + y) & 0xFFFFFF; };
    constexpr uint32_t kAxis = 0x006400;
    constexpr uint32_t kLine = 0x00FF00;
    constexpr uint32_t kWhite = 0xFFFFFF;
    EXPECT_EQ(at(kW / 2, 75), kAxis);        // the vertical axis at w / 2
    EXPECT_EQ(at(120, kH / 2), kAxis);       // the horizontal axis at h / 2, between ticks
    EXPECT_EQ(at(47, 49), kLine);            // the last point's square
    EXPECT_EQ(at(17, 9), kWhite);            // the selected point's square
    EXPECT_EQ(at(kW - 25 + 12, 1), kWhite);  // the zoom buttons
    const auto check = vn::testkit::CheckGolden(vn::testkit::ImageOfSurface(*vn::wnd::RootSurface(panel.Root())),
                                                kSource / "tests/data/golden/controls/envelope_editor.png");
    EXPECT_TRUE(check.ok) << check.message;
}

TEST_F(EnvelopeFace, DraggedPointReachesTheProcessingSideAtTheNextBlock)
{
    // At the top level, beside the plug-in's output.
    env = dynamic_cast<Ctl_Env_Edit*>(rig.b.AddModule(rig.b.Root(), CString(u"Multistage Env"), CString(u"Env")));
    ASSERT_NE(env, nullptr);
    CUG* out = rig.b.AddModule(rig.b.Root(), CString(u"VST Output"), CString(u"Out"));
    ASSERT_NE(rig.b.Connect(rig.b.Root(), PinNamed(env, CString(u"Signal Out")), PinNamed(out, CString(u"Audio"))),
              nullptr);
    ASSERT_NE(MakeFace(), nullptr);
    EngineHarness h(44100.0f, 64);
    h.BuildFromDocument(rig.b.Root());
    h.Start();
    AudioChannels none;
    AudioChannels o(1, std::vector<float>(64));
    // The unconnected gate (1 V) starts it: up to 1.0, down to the sustain 0.8.
    for (int block = 0; block < 44100 / 64; ++block) h.ProcessBlock(none, o, 64);
    EXPECT_NEAR(o[0].back(), 0.8f, 1e-4);

    Mouse(Kind::Press, 20, 10);
    Mouse(Kind::Move, 20, 40);  // the sustain level to 0.2
    // The engine takes the panel's messages at its next queue service.
    const int blocks = h.VstOut()->GetServicePeriod() / 64 + 2;
    for (int block = 0; block < blocks; ++block) h.ProcessBlock(none, o, 64);
    EXPECT_LT(o[0].back(), 0.8f - 1e-3);
    Mouse(Kind::Release, 20, 40);
    for (int block = 0; block < 44100 / 64; ++block) h.ProcessBlock(none, o, 64);
    EXPECT_NEAR(o[0].back(), 0.2f, 1e-4);
}
