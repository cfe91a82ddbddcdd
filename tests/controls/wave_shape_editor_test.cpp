// "WaveShaper" and "WaveShaper2" on a panel: the points read from the shape
// text, drags by the mouse with their limits, the formula curve (and 0 V
// wherever a formula cannot be evaluated), the formula label, the faces'
// images, and their classes in project archives.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <utility>

#include "controls/Ctl_WaveShape.h"
#include "controls/Ctl_WaveShape2.h"
#include "document/DocumentCodes.h"
#include "document/ProjectFileVersion.h"
#include "gui/CMyOwnerDrawn.h"
#include "gui/CMyTextLabel2.h"
#include "gui/GuiState.h"
#include "gui/SkinFontInfo.h"
#include "gui/SkinList.h"
#include "gui/VisualIterators.h"
#include "modules/utility/ug_wave_shaper.h"
#include "platform/mfc/CException.h"
#include "platform/wnd/Input.h"
#include "platform/wnd/Messaging.h"
#include "platform/wnd/ModalServices.h"
#include "platform/wnd/Roots.h"
#include "registry/ModuleRegistry.h"
#include "shell/Startup.h"
#include "testkit/ArchiveBytes.h"
#include "testkit/GoldenImage.h"
#include "testkit/PanelRig.h"
#include "testkit/SkinSample.h"
#include "tests/controls/ControlRig.h"

using controls_test::ChildNamed;
using controls_test::ControlRig;
using controls_test::FirstContainer;
using controls_test::Utf8;
using vn::testkit::PanelWindow;
using vn::testkit::PinNamed;
using Kind = vn::wnd::MouseEvent::Kind;

namespace {

const std::filesystem::path kSource = VN_SOURCE_DIR;
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kGrid = 0x006400;
constexpr uint32_t kCurve = 0x00FF00;
constexpr vn::gdi::COLORREF kText = vn::gdi::RGB(220, 220, 220);

// A face in a panel with the sample skin and a light "tty" style.
class WaveShapeFace : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartUpGlobals();
        vn::testkit::ResetGuiState();
        vn::wnd::Headless().Reset();
        SkinInfo* skin = skins->FindSkin(CString(u"default"));
        skin->AddStyle(std::make_unique<SkinFontInfo>(CString(u"tty"), CString(u"DejaVu Sans"), 10, kText));
        panel.SetSkin(skin);
    }
    void TearDown() override
    {
        if (made) panel.DeleteChild(made);
        vn::testkit::ResetGuiState();
        vn::wnd::Headless().Reset();
    }
    // The module's panel object in the panel at kAt, and its curve face.
    CVisualOb* MakeFace(CUG* module, CSize size)
    {
        auto* owner = dynamic_cast<hasOwnerDrawn*>(module);
        if (!owner) return nullptr;
        const std::unique_ptr<VisualIterator> it = panel.NewChildIterator();
        module->CreatePanelObject(static_cast<CVisualOb*>(&panel), nullptr);
        for (it->First(); !it->IsDone() && !made; it->Next()) made = it->Current();
        if (!made || OwnerDrawnLink::Live().empty()) return nullptr;
        face = &OwnerDrawnLink::Live().back()->Self();
        made->Measure(size.cx, size.cy);
        made->SetRect(CRect(kAt, size));
        if (made == face) face->SetRect(CRect(kAt, size));
        made->Open();
        panel.PaintAll();
        at = face->GetRectInWindow().TopLeft();
        return face;
    }
    void Mouse(Kind kind, int x, int y) { controls_test::SendMouse(panel.Root(), kind, at + CSize(x, y)); }
    void Drag(int from_x, int from_y, int to_x, int to_y)
    {
        controls_test::SendDrag(panel.Root(), at + CSize(from_x, from_y), at + CSize(to_x, to_y));
    }
    uint32_t Pixel(int x, int y) const { return panel.PixelAt(at.x + x, at.y + y) & 0xFFFFFF; }
    // Pixels of the rectangle (face coordinates) that are not black.
    int Ink(int left, int top, int right, int bottom) const
    {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) n += Pixel(x, y) != kBlack ? 1 : 0;
        return n;
    }

    static constexpr CPoint kAt{10, 10};
    std::unique_ptr<SkinList> skins = vn::testkit::MakeSampleSkins();
    ControlRig rig;
    PanelWindow panel{230, 200};
    CVisualOb* made = nullptr;
    CVisualOb* face = nullptr;
    CPoint at;
};

// Points of the text form, volts to the 0 to 100 grid.
WaveShapePoint Grid(float in_volts, float out_volts)
{
    return {(in_volts + 5.0f) * 10.0f, (5.0f - out_volts) * 10.0f};
}

// The parts, each repeated its number of times.
std::u16string Text(std::initializer_list<std::pair<std::u16string_view, size_t>> parts)
{
    std::u16string out;
    for (const auto& [part, times] : parts)
        for (size_t i = 0; i < times; ++i) out.append(part);
    return out;
}

}  // namespace

TEST_F(WaveShapeFace, PointsComeFromTheShapeText)
{
    auto* shaper = rig.Add<Ctl_WaveShape>(u"WaveShaper", u"Shape");
    ASSERT_NE(shaper, nullptr);
    // The default text gives the diagonal: point i at (10 i, 100 - 10 i).
    EXPECT_EQ(shaper->GetShapeText(), CString(ug_wave_shaper::kDefaultShape));
    for (size_t i = 0; i < kWaveShapePointCount; ++i)
        EXPECT_EQ(shaper->Points()[i], (WaveShapePoint{10.0f * i, 100.0f - 10.0f * i})) << i;

    struct Case {
        std::u16string text;
        // Points from the text; the rest keep the default diagonal.
        std::vector<WaveShapePoint> set;
    };
    const Case cases[] = {
        {u"(-5,5)(-4.5,2)(1,-1)", {Grid(-5, 5), Grid(-4.5f, 2), Grid(1, -1)}},
        // Twelve pairs: the twelfth is ignored.
        {Text({{u"(1.5,-2.5)", 12}}), std::vector<WaveShapePoint>(11, Grid(1.5f, -2.5f))},
        // Damaged pairs read as 0; reading stops at a pair without ")".
        {u"(x,)(,7)(2.5", {Grid(0, 0), Grid(0, 7)}},
        {u")(1,1)", {}},
        // An over-long text without a closing bracket, and far-off values.
        {Text({{u"(", 1}, {u"9", 200000}}), {}},
        {u"(3e38,-3e38)(-1e30,1e30)", {Grid(3e38f, -3e38f), Grid(-1e30f, 1e30f)}},
    };
    for (const Case& c : cases) {
        shaper->SetShapeText(CString(ug_wave_shaper::kDefaultShape));
        shaper->SetShapeText(CString(c.text));
        const std::string label = Utf8(c.text.substr(0, 40));
        for (size_t i = 0; i < kWaveShapePointCount; ++i) {
            const WaveShapePoint expected = i < c.set.size() ? c.set[i] : WaveShapePoint{10.0f * i, 100.0f - 10.0f * i};
            EXPECT_EQ(shaper->Points()[i], expected) << label << " " << i;
        }
    }
    // Far-off points still paint (held a few face sizes away).
    ASSERT_NE(MakeFace(shaper, CSize(200, 160)), nullptr);
    panel.PaintAll();
    EXPECT_EQ(Pixel(100, 20), kGrid);
}

TEST_F(WaveShapeFace, DraggedPointsMoveByHalfTheMouseAndKeepTheirPlace)
{
    auto* shaper = rig.Add<Ctl_WaveShape>(u"WaveShaper", u"Shape");
    ASSERT_NE(shaper, nullptr);
    // 200 x 160: point i of the diagonal lies at (20 i, 160 - 16 i).
    ASSERT_NE(MakeFace(shaper, CSize(200, 160)), nullptr);
    const std::u16string spread =
        u"(-5.0,0.0)(-4.9,0.0)(-4.8,0.0)(-4.7,0.0)(-4.6,0.0)(-4.5,0.0)"
        u"(4.6,0.0)(4.7,0.0)(4.8,0.0)(4.9,0.0)(5.0,0.0)";
    struct Case {
        const char16_t* start;  // null: the default diagonal
        int from_x, from_y, to_x, to_y;
        int point;
        WaveShapePoint moved;
    };
    const Case cases[] = {
        {nullptr, 100, 80, 100, 48, 5, Grid(0, 1)},           // 32 pixels up: 1 V
        {nullptr, 100, 80, 200, 80, 5, Grid(0.9f, 0)},        // held 0.1 V before its neighbour
        {nullptr, 100, 80, 0, 80, 5, Grid(-0.9f, 0)},         // and after the other one
        {nullptr, 100, 80, 100, 400, 5, Grid(0, -5)},         // the bottom at most
        {nullptr, 1, 158, 60, 120, 0, Grid(-5, -3.8f)},       // the end points keep their x
        {nullptr, 198, 1, 140, -200, 10, Grid(5, 5)},         // (and the top at most)
        {spread.c_str(), 10, 80, 210, 80, 5, Grid(0.5f, 0)},  // the whole width: half the grid
    };
    for (const Case& c : cases) {
        shaper->SetShapeText(CString(c.start ? c.start : ug_wave_shaper::kDefaultShape));
        const WaveShapePoints before = shaper->Points();
        Mouse(Kind::Press, c.from_x, c.from_y);
        EXPECT_EQ(shaper->Selected(), c.point) << c.from_x << "," << c.from_y;
        Mouse(Kind::Move, c.to_x, c.to_y);
        Mouse(Kind::Release, c.to_x, c.to_y);
        EXPECT_EQ(shaper->Selected(), -1);
        WaveShapePoints expected = before;
        expected[static_cast<size_t>(c.point)] = c.moved;
        WaveShapePoints parsed{};
        ParseWaveShapePoints(FormatWaveShapePoints(expected), parsed);
        EXPECT_EQ(shaper->GetShapeText(), CString(FormatWaveShapePoints(expected))) << c.point << " " << c.to_x;
        EXPECT_EQ(shaper->Points(), parsed) << c.point;
    }
    // A press beside every point selects none, moves nothing and still
    // selects the face.
    shaper->SetShapeText(CString(ug_wave_shaper::kDefaultShape));
    Drag(110, 20, 150, 60);
    EXPECT_EQ(shaper->GetShapeText(), CString(ug_wave_shaper::kDefaultShape));
    EXPECT_TRUE(face->IsSelected());
}

TEST_F(WaveShapeFace, PaintsTheGridPointsAndTheDraggedPointsVolts)
{
    auto* shaper = rig.Add<Ctl_WaveShape>(u"WaveShaper", u"Shape");
    ASSERT_NE(shaper, nullptr);
    ASSERT_NE(MakeFace(shaper, CSize(200, 160)), nullptr);
    Mouse(Kind::Press, 100, 80);
    Mouse(Kind::Move, 100, 64);  // point 5 to 0.5 V, held
    panel.PaintAll();
    EXPECT_EQ(Pixel(100, 20), kGrid);   // the vertical axis at w / 2
    EXPECT_EQ(Pixel(30, 80), kGrid);    // the horizontal axis at h / 2
    EXPECT_EQ(Pixel(90, 88), kGrid);    // the diagonal where the curve left it
    EXPECT_EQ(Pixel(57, 109), kCurve);  // point 3's square, (60, 112) +- 3
    EXPECT_EQ(Pixel(62, 114), kCurve);
    EXPECT_EQ(Pixel(97, 69), kCurve);   // the dragged point's square, at (100, 72)
    EXPECT_EQ(Pixel(59, 111), kBlack);  // squares are hollow
    EXPECT_GT(Ink(0, 0, 40, 13), 10) << "the dragged point's volts";
    // Vertical labels at -5, -3, 1, 3, 5 V (16 pixels a volt, the text
    // centred on its volt), none at -1 V; horizontal ones at -4, -2, 0, 2,
    // 4 V (20 pixels a volt), none at 1 V.
    EXPECT_GT(Ink(104, 26, 116, 39), 3) << "3 V";
    EXPECT_GT(Ink(104, 58, 116, 71), 3) << "1 V";
    EXPECT_EQ(Ink(107, 88, 118, 104), 0) << "no label at -1 V (right of the 0 V one across)";
    EXPECT_GT(Ink(104, 122, 116, 135), 3) << "-3 V";
    EXPECT_GT(Ink(134, 86, 146, 98), 3) << "2 V across";
    EXPECT_EQ(Ink(115, 86, 125, 98), 0) << "none at 1 V across";
    const auto check = vn::testkit::CheckGolden(vn::testkit::ImageOfSurface(*vn::wnd::RootSurface(panel.Root())),
                                                kSource / "tests/data/golden/controls/wave_shape_editor.png",
                                                {.tolerance = 8, .maxDifferentShare = 0.01});
    EXPECT_TRUE(check.ok) << check.message;
    Mouse(Kind::Release, 100, 64);
}

TEST_F(WaveShapeFace, FormulaCurveAndZeroVoltsWhereItCannotBeEvaluated)
{
    auto* shaper = rig.Add<Ctl_WaveShape2>(u"WaveShaper2", u"Formula");
    ASSERT_NE(shaper, nullptr);
    EXPECT_EQ(shaper->GetShapeText(), CString(ug_wave_shaper2::kDefaultFormula));
    ASSERT_NE(MakeFace(shaper, CSize(200, 170)), nullptr);
    const CRect r = face->GetRect();
    const int w = r.Width();
    const int h = r.Height();
    ASSERT_GT(w, 20);
    ASSERT_GT(h, 20);
    // The evaluator's double result reaches the drawing as a float.
    const auto row = [w, h](double volts) {
        return static_cast<int>(h / 2 - static_cast<float>(volts) * 0.2 * (h * 0.95 / 2) + 0.5);
    };
    const auto zero = [](double) { return 0.0; };
    struct Case {
        std::u16string formula;
        std::function<double(double)> volts;
    };
    const Case cases[] = {
        {u"5 * sin(x/PI)", [](double x) { return 5 * std::sin(x / std::numbers::pi); }},
        {u"x", [](double x) { return x; }},
        {u"q", zero},      // an unknown name
        {u"2 # 3", zero},  // a syntax error
        {u"1/0", zero},
        {u"sqrt(x)", [](double x) { return x < 0 ? 0.0 : std::sqrt(x); }},  // NaN draws 0 V
        {u"\xD800x", zero},                                                 // a damaged character
        {Text({{u"(", 40}, {u"x", 1}, {u")", 40}}), zero},                  // nested too deeply
        {Text({{u"(", 20}, {u"x", 1}, {u")", 20}}), [](double x) { return x; }},
        // Only the first 199 characters count.
        {Text({{u"x", 1}, {u" ", 300}, {u"+3", 1}}), [](double x) { return x; }},
        {u"x*10^30", [](double x) { return x * 1e30; }},  // far off the face
    };
    for (const Case& c : cases) {
        shaper->SetShapeText(CString(c.formula));
        panel.PaintAll();
        const std::string label = Utf8(c.formula.substr(0, 40));
        int checked = 0;
        // A line leaves out its end: the last column is the next one's start.
        for (int i = 0; i + 1 < w; ++i) {
            const double x = (i - w / 2) * 10.0 / (w * 0.95);
            const double v = c.volts(x);
            if (std::fabs(v) > 6.0) continue;
            const int y = row(v);
            ASSERT_EQ(Pixel(i, y), kCurve) << label << " column " << i << " row " << y;
            ++checked;
        }
        EXPECT_GT(checked, 0) << label;
    }
    // A press anywhere, even on a point of the base's grid, selects the face
    // and never changes the formula.
    shaper->SetShapeText(CString(u"x"));
    for (const CPoint p : {CPoint(w / 2, h / 2), CPoint(1, h - 2), CPoint(5, 5)}) {
        Drag(p.x, p.y, p.x + 30, p.y - 30);
        EXPECT_EQ(shaper->GetShapeText(), CString(u"x")) << p.x << "," << p.y;
    }
    EXPECT_TRUE(face->IsSelected());
}

TEST_F(WaveShapeFace, FormulaLabelAndFormulaFollowEachOther)
{
    auto* shaper = rig.Add<Ctl_WaveShape2>(u"WaveShaper2", u"Formula");
    ASSERT_NE(shaper, nullptr);
    EXPECT_TRUE(shaper->ShowTitleOnPanel());
    ASSERT_NE(MakeFace(shaper, CSize(200, 170)), nullptr);
    ASSERT_NE(made, face);
    // The stack: the face, then the label below it.
    CMyTextLabel3* label = nullptr;
    const std::unique_ptr<VisualIterator> it = made->NewChildIterator();
    for (it->First(); !it->IsDone(); it->Next())
        if (auto* l = dynamic_cast<CMyTextLabel3*>(it->Current())) label = l;
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(made->GetFlags() & 0x80914u, 0x80914u);
    EXPECT_GE(label->GetRect().top, face->GetRect().bottom);
    EXPECT_EQ(label->Text().GetValue(), CString(ug_wave_shaper2::kDefaultFormula));

    // An edit in the label sets the formula, and the curve follows.
    label->Text().SetValue(CString(u"-x"));
    EXPECT_EQ(shaper->GetShapeText(), CString(u"-x"));
    panel.PaintAll();
    const int w = face->GetRect().Width();
    const int h = face->GetRect().Height();
    const int x0 = w / 4;
    const double volts = -((x0 - w / 2) * 10.0 / (w * 0.95));
    EXPECT_EQ(Pixel(x0, static_cast<int>(h / 2 - volts * 0.2 * (h * 0.95 / 2) + 0.5)), kCurve);
    // A new formula (as a program change brings it) shows in the label.
    shaper->SetShapeText(CString(u"x*x"));
    EXPECT_EQ(label->Text().GetValue(), CString(u"x*x"));

    shaper->SetShapeText(CString(ug_wave_shaper2::kDefaultFormula));
    panel.PaintAll();
    EXPECT_EQ(Pixel(w / 2, h / 2), kCurve);  // 0 V at 0 V
    EXPECT_EQ(Pixel(w / 2, 5), kGrid);       // the vertical axis
    // The formula's text in the label, on the label's own background.
    const CRect in_label = label->GetRectInWindow();
    const uint32_t background = panel.PixelAt(in_label.left + 1, in_label.top + 1) & 0xFFFFFF;
    int text = 0;
    for (int y = in_label.top; y < in_label.bottom; ++y)
        for (int x = in_label.left; x < in_label.right; ++x) text += (panel.PixelAt(x, y) & 0xFFFFFF) != background;
    EXPECT_GT(text, 20) << "the formula in the label";
    const auto check = vn::testkit::CheckGolden(vn::testkit::ImageOfSurface(*vn::wnd::RootSurface(panel.Root())),
                                                kSource / "tests/data/golden/controls/formula_wave_shaper.png",
                                                {.tolerance = 8, .maxDifferentShare = 0.01});
    EXPECT_TRUE(check.ok) << check.message;
}

TEST(WaveShapeProjects, ClassesTextAndRectanglesSurviveAndPlainDocumentsStillLoad)
{
    ControlRig rig;
    auto* points = rig.Add<Ctl_WaveShape>(u"WaveShaper", u"Points");
    auto* formula = rig.Add<Ctl_WaveShape2>(u"WaveShaper2", u"Formula");
    ASSERT_TRUE(points && formula);
    const CString curve(u"(-5.0,2.0)(-4.0,1.0)");
    points->SetShapeText(curve);
    formula->SetShapeText(CString(u"x*x/5"));
    points->SetRect(VIEW_PANEL, {1, 2, 201, 162});
    formula->SetRect(VIEW_PANEL, {3, 4, 103, 124});
    // Projects from before the classes stored plain module documents.
    struct Old {
        const char16_t* type;
        const char16_t* title;
        const char16_t* shape;
    };
    const Old olds[] = {{u"WaveShaper", u"Old points", u"(-5.0,5.0)"}, {u"WaveShaper2", u"Old formula", u"x/2"}};
    for (const Old& old : olds) {
        Module_Info* type = LookupModuleInfo(CString(old.type));
        ASSERT_NE(type, nullptr);
        CUG* plain = CUG::CreateInstance(type);
        plain->SetTitle(CString(old.title));
        rig.patch->InsertChild(plain);
        plain->Attach(false);
        IPlug* shape = PinNamed(plain, CString(u"shape"));
        ASSERT_NE(shape, nullptr);
        ASSERT_TRUE(SetGuiVariableFromText(shape->GetGuiVariable(), DT_TEXT, CString(old.shape)));
    }

    std::unique_ptr<vn::testkit::Project> loaded = vn::testkit::LoadProject(rig.b.Store());
    ASSERT_NE(loaded, nullptr);
    CContainer* patch = FirstContainer(loaded->root);
    ASSERT_NE(patch, nullptr);
    auto* points2 = dynamic_cast<Ctl_WaveShape*>(ChildNamed(patch, u"Points"));
    auto* formula2 = dynamic_cast<Ctl_WaveShape2*>(ChildNamed(patch, u"Formula"));
    ASSERT_TRUE(points2 && formula2);
    EXPECT_STREQ(points2->GetRuntimeClass()->m_lpszClassName, "Ctl_WaveShape");
    EXPECT_STREQ(formula2->GetRuntimeClass()->m_lpszClassName, "Ctl_WaveShape2");
    EXPECT_EQ(points2->GetShapeText(), curve);
    EXPECT_EQ(points2->Points()[1], Grid(-4, 1));  // read when attached
    EXPECT_EQ(formula2->GetShapeText(), CString(u"x*x/5"));
    EXPECT_EQ(points2->GetRect(VIEW_PANEL), (DocRect{1, 2, 201, 162}));
    EXPECT_EQ(formula2->GetRect(VIEW_PANEL), (DocRect{3, 4, 103, 124}));
    for (const Old& old : olds) {
        CUG* module = ChildNamed(patch, old.title);
        ASSERT_NE(module, nullptr) << Utf8(old.title);
        EXPECT_STREQ(module->GetRuntimeClass()->m_lpszClassName, "CUG");
        EXPECT_EQ(PinNamed(module, CString(u"shape"))->GetValueText(), CString(old.shape)) << Utf8(old.title);
    }
}

TEST(WaveShapeProjects, PanelRectangleFromItsFileVersionOn)
{
    const DocRect rect{1, 2, 3, 4};
    struct Case {
        int32_t version;
        int rect_ints;
        std::optional<DocRect> loaded;
    };
    const Case cases[] = {
        {Ctl_WaveShape::kPanelRectVersion - 1, 0, DocRect{}},
        {Ctl_WaveShape::kPanelRectVersion, 4, rect},
        {CURRENT_FILE_VERSION, 4, rect},
        {CURRENT_FILE_VERSION, 2, std::nullopt},  // a short rectangle
    };
    for (const Case& c : cases) {
        vn::testkit::ArchiveBytes file;
        {
            ProjectFileVersionScope scope(c.version);
            CUG empty;
            file.Raw(vn::testkit::StoreBytes([&](CArchive& ar) { empty.Serialize(ar); }));
        }
        const int32_t ints[] = {rect.left, rect.top, rect.right, rect.bottom};
        for (int i = 0; i < c.rect_ints; ++i) file.Int(ints[i]);
        ProjectFileVersionScope scope(c.version);
        Ctl_WaveShape object;
        vn::testkit::LoadArchive in(file);
        std::optional<DocRect> got;
        try {
            object.Serialize(in.ar());
            got = object.GetPanelRect();
            EXPECT_EQ(in.Remaining(), 0u) << c.version;
        } catch (CArchiveException&) {}
        EXPECT_EQ(got, c.loaded) << c.version << " " << c.rect_ints;
    }
}
