// The structure-view face of modules with programs: the current program's
// number and name, "EDIT" that opens the editor and the triangle that pops
// the program list; the hosted VST module's "LOAD ERROR" without a plug-in.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "document/CUG_with_patches.h"
#include "document/Ctl_VST_Plugin.h"
#include "gui/CMyOwnerDrawn.h"
#include "gui/CVisualOb.h"
#include "gui/GuiState.h"
#include "platform/wnd/CMenu.h"
#include "platform/wnd/Messaging.h"
#include "platform/wnd/ModalServices.h"
#include "platform/wnd/Roots.h"
#include "shell/Startup.h"
#include "testkit/GoldenImage.h"
#include "testkit/PanelRig.h"
#include "testkit/SkinSample.h"
#include "tests/document/VstModuleRig.h"
#include "tests/plugins/HostedProbeLog.h"

using vn::testkit::PanelWindow;

namespace {

const std::filesystem::path kSource = VN_SOURCE_DIR;

// Packs red into bits 16 to 23, green into 8 to 15 and blue into the lowest byte, the layout in
// which PixelAt values are compared and taken apart below.
constexpr std::uint32_t Pixel(int r, int g, int b)
{
    return static_cast<std::uint32_t>(r << 16 | g << 8 | b);
}
constexpr std::uint32_t kTrianglePen = Pixel(0, 255, 0);
constexpr std::uint32_t kTriangleFill = Pixel(0, 155, 0);
// The skin's "tty" style: light grey on the face's black.
constexpr vn::gdi::COLORREF kTtyColour = vn::gdi::RGB(200, 200, 200);

// Where the face sits in the panel.
constexpr CPoint kAt(20, 10);

// A frame of a structure view, where modules show their faces.
class StructureFrame : public vn::testkit::Box {
public:
    StructureFrame() : Box(vn::gdi::RGB(255, 255, 255)) {}
    int GetViewMask() override { return kStructureView; }
};

// Programs of its own, and a record of the editor requests.
class Programs final : public CUG_with_patches {
public:
    int GetProgram() override { return program; }
    void SetProgram(int n) override { program = n; }
    CString GetProgramName() override { return GetProgramNameIndexed(program); }
    // at() throws for an index outside the list, so a face or menu asking for a program that does
    // not exist fails the test.
    CString GetProgramNameIndexed(int index) override { return names.at(static_cast<size_t>(index)); }
    int GetNumPrograms() override { return static_cast<int>(names.size()); }
    void OpenEditorWindow() override { ++editor_requests; }

    // Starts on the last of the twelve programs, so a choice of program 2 from the menu shows as a
    // change and an ignored click leaves 11.
    int program = 11;
    std::vector<CString> names = std::vector<CString>(12, CString(u"Init"));
    int editor_requests = 0;
};

// Holds a panel with one structure-view frame, in which each test makes, clicks and deletes its
// faces. Faces are made one at a time, and each is deleted before its module goes.
class ProgramFace : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartUpGlobals();
        vn::testkit::ResetGuiState();
        vn::wnd::Headless().Reset();
        SkinInfo* skin = skins->FindSkin(CString(u"default"));
        // Added before any face is made, so the style can be found when the first one is measured
        // and painted.
        skin->AddStyle(std::make_unique<SkinFontInfo>(CString(u"tty"), CString(u"DejaVu Sans"), 11, kTtyColour));
        panel.SetSkin(skin);
        panel.AddOwnedChild(frame);
        frame->SetRect(CRect(0, 0, kWidth, kHeight));
        frame->Open();
    }
    void TearDown() override
    {
        // The frame goes while the panel and skins still exist. The shared GUI and headless state
        // is reset afterwards, so nothing such as a menu script carries over into the next test.
        panel.DeleteChild(frame);
        vn::testkit::ResetGuiState();
        vn::wnd::Headless().Reset();
    }

    // The module's face made in the frame, placed at kAt, opened and painted.
    CVisualOb* MakeFace(hasOwnerDrawn& module)
    {
        // Nothing is returned here, so the new face is picked up as the last entry of the list of
        // live owner-drawn objects. This relies on callers deleting the previous face first.
        module.CreatePanelObject(static_cast<CVisualOb*>(frame), nullptr);
        if (OwnerDrawnLink::Live().empty()) return nullptr;
        CVisualOb* face = &OwnerDrawnLink::Live().back()->Self();
        // The face is offered the space right of and below kAt, 160 by 70, and is given the size
        // it measures for itself.
        face->SetRect(CRect(kAt, face->Measure(kWidth - kAt.x, kHeight - kAt.y)));
        face->Open();
        panel.PaintAll();
        return face;
    }
    // Takes a point in the face's coordinates and sends a press and then a release there. The
    // message queue is emptied after each one, so whatever the click causes has finished when this
    // returns.
    void Click(CPoint in_face)
    {
        for (const auto kind : {vn::wnd::MouseEvent::Kind::Press, vn::wnd::MouseEvent::Kind::Release}) {
            vn::wnd::MouseEvent e;
            e.kind = kind;
            e.point = kAt + in_face;
            vn::wnd::InjectMouse(panel.Root(), e);
            vn::wnd::RunUntilIdle();
        }
    }
    std::uint32_t At(int x, int y) const { return panel.PixelAt(kAt.x + x, kAt.y + y); }
    vn::testkit::GoldenCheck Golden(const char* name) const
    {
        // Compares the whole panel surface and not just the face, with a tolerance for small
        // differences in colour.
        return vn::testkit::CheckGolden(vn::testkit::ImageOfSurface(*vn::wnd::RootSurface(panel.Root())),
                                        kSource / "tests/data/golden/gui" / name, {.tolerance = 8});
    }

    static constexpr int kWidth = 180;
    static constexpr int kHeight = 80;
    // Declared before the panel and so destroyed after it, which keeps the skin alive as long as
    // the window that uses it.
    std::unique_ptr<SkinList> skins = vn::testkit::MakeSampleSkins();
    PanelWindow panel{kWidth, kHeight};
    StructureFrame* frame = new StructureFrame;  // owned by the panel
};

}  // namespace

TEST_F(ProgramFace, ShowsProgramEditAndTriangleOrLoadErrorWithoutAPlugin)
{
    Ctl_VST_Plugin* loaded = vst_test::MakeModule(hosted_probe::kMain);
    ASSERT_NE(loaded, nullptr);
    ASSERT_TRUE(loaded->Plugin().IsLoaded());
    // Set before the face is made, so the first painting already shows this program.
    loaded->SetProgram(1);
    CVisualOb* face = MakeFace(*loaded);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->GetRect(), CRect(kAt, CSize(128, 50)));
    // The triangle: pen on the top edge (its end point left out), fill inside.
    EXPECT_EQ(At(118, 2), kTrianglePen);
    // The top edge is drawn from x = 118 up to but not including 126, so 125 is its last pen
    // pixel.
    EXPECT_EQ(At(125, 2), kTrianglePen);
    EXPECT_EQ(At(122, 3), kTriangleFill);
    EXPECT_NE(At(122, 8), kTriangleFill);
    // Text in the program line and "EDIT", ending at x = 126 from y = 20,
    // on the face window's ground.
    const std::uint32_t ground = At(127, 49);
    // Counts the pixels that differ from the ground. The right and bottom limits are exclusive, so
    // two areas that meet at x = 126 do not overlap.
    const auto ink_in = [&](int left, int top, int right, int bottom) {
        int ink = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) ink += At(x, y) != ground;
        return ink;
    };
    // Stops at x = 110, short of the triangle that starts at 118, so only the program line can
    // supply the ink.
    EXPECT_GT(ink_in(0, 0, 110, 18), 0);
    EXPECT_GT(ink_in(95, 20, 126, 36), 0);
    // No ink from x = 126 onward shows that "EDIT" ends against that edge and does not run to the
    // face's border.
    EXPECT_EQ(ink_in(126, 20, 128, 50), 0);
    const auto check = Golden("program_face.png");
    EXPECT_TRUE(check.ok) << check.message;
    // The face is deleted before the module it shows.
    panel.DeleteChild(face);
    delete loaded;

    // A plug-in that can't be found still gives a module, only one that is not loaded, and the
    // face has to cope with that state.
    std::unique_ptr<Ctl_VST_Plugin> missing(vst_test::MakeModule("no_such_plugin.so"));
    ASSERT_NE(missing, nullptr);
    ASSERT_FALSE(missing->Plugin().IsLoaded());
    face = MakeFace(*missing);
    ASSERT_NE(face, nullptr);
    int red = 0, above = 0;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 128; ++x) {
            const std::uint32_t p = At(x, y);
            // Rows 0 to 19 would hold the program line and the triangle. The ground colour was
            // read from the first face, so this also expects both faces to share it.
            if (y < 20) above += p != ground;
            // Anti-aliased: the strongest pixels are the colour, within a step.
            const int r = static_cast<int>(p >> 16 & 0xFF), g = static_cast<int>(p >> 8 & 0xFF);
            // Each matching pixel adds one. Blended edge pixels fall outside these limits and only
            // the solid parts of the letters count, which is why five are enough below.
            red += y >= 20 && r >= 250 && g >= 30 && g <= 45 && (p & 0xFF) <= 5;
        }
    EXPECT_GE(red, 5) << "the text from y = 20 in its colour";
    EXPECT_EQ(above, 0) << "no program line, no triangle";
    const auto missing_check = Golden("load_error_face.png");
    EXPECT_TRUE(missing_check.ok) << missing_check.message;
    panel.DeleteChild(face);
}

TEST_F(ProgramFace, EditOpensTheEditorAndTheTrianglePopsTheProgramList)
{
    struct Case {
        const char* what;
        CPoint at;
        int editor_requests;
        bool menu;
    };
    // The points probe the edges of the two click areas. The triangle takes both (118, 2) and
    // (126, 6), but (122, 8) is already below it, and "EDIT" no longer takes x = 127.
    const Case cases[] = {
        {"on EDIT", CPoint(120, 26), 1, false},
        {"triangle's top-left", CPoint(118, 2), 0, true},
        {"triangle's bottom-right", CPoint(126, 6), 0, true},
        {"right of EDIT", CPoint(127, 26), 0, false},
        {"below the triangle", CPoint(122, 8), 0, false},
        {"the program line", CPoint(10, 5), 0, false},
    };
    for (const Case& c : cases) {
        Programs module;
        // The other programs are all called "Init", so this name shows that the third menu item
        // really belongs to index 2.
        module.names[2] = CString(u"Strings");
        CVisualOb* face = MakeFace(module);
        ASSERT_NE(face, nullptr) << c.what;
        std::vector<std::u16string> items;
        vn::wnd::POINT shown_at{};
        // Stands in for the user while the menu is up: it runs inside Click, notes the items and
        // position, and returns the chosen command. It captures this round's locals by reference,
        // so it is removed before they go out of scope.
        vn::wnd::Headless().menuScript = [&](vn::wnd::HMENU m, vn::wnd::UINT, vn::wnd::POINT at, vn::wnd::HWND) {
            CMenu menu;
            menu.Attach(m);
            for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
                CString text;
                menu.GetMenuString(static_cast<vn::wnd::UINT>(i), text, vn::wnd::MF_BYPOSITION);
                items.push_back(text.str());
            }
            // The wrapper only borrows the handle, so it lets go of it before its own destructor
            // runs.
            menu.Detach();
            shown_at = at;
            // Commands count from one above the base while programs count from 0, so base + 3
            // picks program 2.
            return static_cast<vn::wnd::UINT>(CVisualOb::kEnumCommandBase + 3);  // item 3: program 2
        };
        Click(c.at);
        EXPECT_EQ(module.editor_requests, c.editor_requests) << c.what;
        if (c.menu) {
            ASSERT_EQ(items.size(), 12u) << c.what;
            // The label carries the number counted from 1, so index 2 reads "3:Strings".
            EXPECT_EQ(items[2], u"3:Strings") << c.what;
            // The menu opens at the triangle's top-left corner wherever the triangle was hit: the
            // click at (126, 6) also has to give (118, 2).
            const CPoint corner = face->LocalToScreen(118, 2);
            EXPECT_EQ(shown_at.x, corner.x) << c.what;
            EXPECT_EQ(shown_at.y, corner.y) << c.what;
            EXPECT_EQ(module.program, 2) << c.what << ": the chosen item selects its program";
        } else {
            // No items means the script was never called, so the click opened no menu.
            EXPECT_TRUE(items.empty()) << c.what;
            EXPECT_EQ(module.program, 11) << c.what;
        }
        vn::wnd::Headless().menuScript = {};
        panel.DeleteChild(face);
    }
}

TEST_F(ProgramFace, HostedPluginFaceTakesClicksOnlyWithAPlugin)
{
    int menus = 0;
    // Counts the menus and always picks the third item. It stays installed for both modules, so a
    // menu opened by the second would raise the count to 2.
    vn::wnd::Headless().menuScript = [&](vn::wnd::HMENU, vn::wnd::UINT, vn::wnd::POINT, vn::wnd::HWND) {
        ++menus;
        return static_cast<vn::wnd::UINT>(CVisualOb::kEnumCommandBase + 3);
    };
    std::unique_ptr<Ctl_VST_Plugin> loaded(vst_test::MakeModule(hosted_probe::kMain));
    ASSERT_TRUE(loaded && loaded->Plugin().IsLoaded());
    CVisualOb* face = MakeFace(*loaded);
    ASSERT_NE(face, nullptr);
    Click(CPoint(122, 4));
    EXPECT_EQ(menus, 1);
    // Read back through the module after the click: base + 3 has to arrive as program 2, as it
    // does for a module with its own programs.
    EXPECT_EQ(loaded->GetProgram(), 2) << "the plug-in plays the chosen program";
    panel.DeleteChild(face);

    std::unique_ptr<Ctl_VST_Plugin> missing(vst_test::MakeModule("no_such_plugin.so"));
    face = MakeFace(*missing);
    ASSERT_NE(face, nullptr);
    // The same point that opened the list on the loaded module, so the only difference is the
    // plug-in.
    Click(CPoint(122, 4));
    EXPECT_EQ(menus, 1) << "no program list without a plug-in";
    panel.DeleteChild(face);
}
