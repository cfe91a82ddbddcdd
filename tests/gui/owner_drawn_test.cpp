// Self-drawn faces of module-library modules on a panel: the fixture
// library "SDK Face" paints through the SDK's drawing calls inside its
// object only, takes the mouse and the capture, and its object measures,
// opens and closes as a painted object and as a child window.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "document/CPlugin.h"
#include "document/hasOwnerDrawn.h"
#include "gui/CMyOwnerDrawn.h"
#include "gui/GuiState.h"
#include "gui/SkinList.h"
#include "platform/wnd/Input.h"
#include "platform/wnd/Messaging.h"
#include "platform/wnd/ModalServices.h"
#include "platform/wnd/Roots.h"
#include "platform/wnd/Windows.h"
#include "shell/Startup.h"
#include "testkit/GoldenImage.h"
#include "testkit/PanelRig.h"
#include "testkit/ProjectBuilder.h"
#include "testkit/SkinSample.h"
#include "tests/registry/ModuleLibraryFixtures.h"

namespace sdk = vn::sdk;
using vn::testkit::PanelWindow;

namespace {

// The golden image path is built from this directory, so the build has to define VN_SOURCE_DIR as
// the source root.
const std::filesystem::path kSource = VN_SOURCE_DIR;

// Packs red, green and blue into the low 24 bits, red highest: Pixel(20, 30, 90) is 0x141E5A. The
// parts are not range-checked, so a value above 255 would spill into the colour next to it.
constexpr std::uint32_t Pixel(int r, int g, int b)
{
    return static_cast<std::uint32_t>(r << 16 | g << 8 | b);
}
// The fixture's colours (tests/plugins/sdk/face_library.cpp).
constexpr std::uint32_t kGround = Pixel(20, 30, 90);
constexpr std::uint32_t kFrame = Pixel(250, 210, 20);
constexpr std::uint32_t kLine = Pixel(255, 255, 255);
constexpr std::uint32_t kMarker = Pixel(220, 30, 30);
// Cut to the low 24 bits so that it has the same form as the values Pixel() gives.
const std::uint32_t kPanel = vn::gdi::ColorToPixel(PanelWindow::kBackground) & 0x00FFFFFF;

// Where the face is placed in the panel.
constexpr CPoint kAt(30, 20);

// The library's notes, read through its extra exports.
class FaceLog {
public:
    // dlopen hands back the copy already in the process, if there is one, and counts one more
    // reference. The exports found here therefore share their state with the module that runs from
    // the same file.
    FaceLog() : handle_(::dlopen(sdk_fixture::LibraryPath("vn_sdk_face.vnm").c_str(), RTLD_NOW))
    {
        // A failed load leaves both function pointers null, which Ready() reports.
        if (!handle_) return;
        log_ = reinterpret_cast<const char* (*)()>(::dlsym(handle_, "fixture_log"));
        clear_ = reinterpret_cast<void (*)()>(::dlsym(handle_, "fixture_clear"));
        // Notes left by an earlier test in the same process would otherwise turn up in the first
        // Take().
        if (clear_) clear_();
    }
    ~FaceLog()
    {
        if (handle_) ::dlclose(handle_);
    }
    // Take() calls both pointers unchecked, so a test asserts this first.
    bool Ready() const { return log_ && clear_; }
    // Gives the notes made since the last call, one per line. The text is copied into the stream
    // before clear_() runs, so the lines stay valid whatever the library does with its buffer.
    std::vector<std::string> Take()
    {
        std::vector<std::string> lines;
        std::istringstream in(log_());
        for (std::string line; std::getline(in, line);)
            if (line.rfind("paint", 0) != 0) lines.push_back(line);  // repaints vary with the dirty area
        clear_();
        return lines;
    }

private:
    void* handle_;
    const char* (*log_)() = nullptr;
    void (*clear_)() = nullptr;
};

// Members go in reverse order after TearDown(): first the panel with the faces on it, then the
// log's library reference, then the builder that made the module. Keep the panel declared last of
// these three.
class SelfDrawnFace : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartUpGlobals();
        // The registry outlives a single test, so the library is registered just by the first test
        // that doesn't find it.
        if (!LookupModuleInfo(u"SDK Face"))
            sdk_fixture::Register(sdk_fixture::LibraryPath("vn_sdk_face.vnm"), CString(u"Fixtures"));
        vn::testkit::ResetGuiState();
        vn::wnd::Headless().Reset();
        // The cast gives null if the module could not be made or is of another class. Host() and
        // MakeFace() use the pointer unchecked, hence the assertion at the start of each test.
        module = dynamic_cast<CPlugin2*>(builder.AddModule(builder.Root(), CString(u"SDK Face")));
    }
    // Runs while the panel still exists, so focus, capture and similar globals are dropped before
    // the objects they may point to are destroyed.
    void TearDown() override
    {
        vn::testkit::ResetGuiState();
        vn::wnd::Headless().Reset();
    }

    // Plays the library's part: it calls the module's host callback directly, with the module's
    // own block and a float argument of 0, and hands back the raw answer.
    intptr_t Host(int32_t opcode, intptr_t index = 0, intptr_t value = 0, void* pointer = nullptr)
    {
        return module->GuiHostCallback(module->GuiBlock(), opcode, index, value, pointer, 0.0f);
    }
    // The module's object made in the panel (a child window when window),
    // measured with the room right of and below kAt, placed and opened.
    CVisualOb* MakeFace(bool window)
    {
        // Must come before CreatePanelObject, because the object's kind is settled when it is
        // made.
        Host(sdk::GUIHOST_SET_USE_WINDOW, window ? 1 : 0);
        module->CreatePanelObject(static_cast<CVisualOb*>(&panel), nullptr);
        if (OwnerDrawnLink::Live().empty()) return nullptr;
        // The newest link is at the end of the list, so this is the object just made even if
        // others are alive.
        CVisualOb* face = &OwnerDrawnLink::Live().back()->Self();
        // The room is 170 by 130 here (200 - 30, 150 - 20), so the default 100 by 100 fits uncut.
        const CSize size = face->Measure(kWidth - kAt.x, kHeight - kAt.y);
        face->SetRect(CRect(kAt, size));
        // Opened after it is placed, so the library hears of the opening with the final size; the
        // press test expects "window open 100x100".
        face->Open();
        panel.PaintAll();
        return face;
    }
    // Points are in panel coordinates, for a child window too, because the event goes in at the
    // panel's root. The queue is run dry before returning, so a test can check the effects at
    // once.
    void Mouse(vn::wnd::MouseEvent::Kind kind, CPoint at)
    {
        vn::wnd::MouseEvent e;
        e.kind = kind;
        e.point = at;
        vn::wnd::InjectMouse(panel.Root(), e);
        vn::wnd::RunUntilIdle();
    }

    static constexpr int kWidth = 200;
    static constexpr int kHeight = 150;
    vn::testkit::ProjectBuilder builder;
    FaceLog log;
    PanelWindow panel{kWidth, kHeight};
    CPlugin2* module = nullptr;
};

}  // namespace

// Each axis is worked out by itself: the smaller of the room and the default size, but at least 1.
// A room of 40 by 500 gives 40 by 100, and -5 by 70 gives 1 by 70.
TEST_F(SelfDrawnFace, MeasuresToItsDefaultSizeAtMostAndOnePixelAtLeast)
{
    ASSERT_NE(module, nullptr);
    ASSERT_TRUE(module->HasGuiPart());
    EXPECT_EQ(module->GetDefaultSize(), CSize(100, 100));  // the library's GUIHOST_SET_DEFAULT_SIZE
    for (const bool window : {false, true}) {
        CVisualOb* face = MakeFace(window);
        ASSERT_NE(face, nullptr);
        struct Case {
            CSize available, measured;
        };
        for (const Case& c :
             {Case{{500, 500}, {100, 100}}, Case{{0, 0}, {1, 1}}, Case{{40, 500}, {40, 100}}, Case{{-5, 70}, {1, 70}}})
            EXPECT_EQ(face->Measure(c.available.cx, c.available.cy), c.measured)
                << window << " " << c.available.cx << "x" << c.available.cy;
        // Leaves the panel empty for the second pass, which makes the face again as a child
        // window.
        panel.DeleteChild(face);
    }
}

// Both passes are held to the same pixels and the same golden image, so a child window has to look
// exactly like an object painted into the panel.
TEST_F(SelfDrawnFace, LibraryPaintsThroughTheSdkDrawingCallsInsideItsObjectOnly)
{
    ASSERT_NE(module, nullptr);
    ASSERT_TRUE(log.Ready());
    for (const bool window : {false, true}) {
        CVisualOb* face = MakeFace(window);
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->GetRect(), CRect(kAt, CSize(100, 100)));
        // Shows that the use-window setting took effect; without this check both passes could be
        // testing the same kind of object.
        EXPECT_EQ(face->AsWndOb() != nullptr, window);
        // Takes face coordinates, so (0, 50) reads the panel's pixel (30, 70).
        const auto at = [&](int x, int y) { return panel.PixelAt(kAt.x + x, kAt.y + y); };
        // The library fills 30 pixels past each side: the clip keeps the panel.
        for (const CPoint outside : {CPoint(-1, 50), CPoint(100, 50), CPoint(50, -1), CPoint(50, 100)})
            EXPECT_EQ(at(outside.x, outside.y), kPanel) << window << " " << outside.x << "," << outside.y;
        EXPECT_EQ(at(0, 50), kFrame) << window;
        // The far corner of a 100 by 100 face is (99, 99), since right and bottom edges lie
        // outside a rectangle. The points at 100 above are therefore already panel.
        EXPECT_EQ(at(99, 99), kFrame) << window;
        EXPECT_EQ(at(30, 20), kGround) << window;
        EXPECT_EQ(at(50, 50), kLine) << window;
        EXPECT_EQ(at(3, 6), kMarker) << window;  // the marker starts at the top-left corner
        EXPECT_EQ(at(12, 6), kGround) << window;
        // The whole panel surface is compared, so stray drawing far from the face fails as well,
        // not just at the four points probed above.
        const auto check = vn::testkit::CheckGolden(vn::testkit::ImageOfSurface(*vn::wnd::RootSurface(panel.Root())),
                                                    kSource / "tests/data/golden/gui/library_face.png");
        EXPECT_TRUE(check.ok) << window << " " << check.message;
        panel.DeleteChild(face);
    }
}

TEST_F(SelfDrawnFace, PressTakesTheCaptureDragsMoveTheMarkerAndReleaseLetsGo)
{
    ASSERT_NE(module, nullptr);
    ASSERT_TRUE(log.Ready());
    using Kind = vn::wnd::MouseEvent::Kind;
    for (const bool window : {false, true}) {
        CVisualOb* face = MakeFace(window);
        ASSERT_NE(face, nullptr);
        // Empties the log of what MakeFace() caused, so the next Take() starts with the mouse.
        EXPECT_EQ(log.Take(), std::vector<std::string>{"window open 100x100"}) << window;

        Mouse(Kind::Move, kAt + CSize(70, 70));  // no capture: not a drag
        Mouse(Kind::Press, kAt + CSize(40, 50));
        // The library asks for the capture while it handles the press, so it is already held when
        // Mouse() returns.
        EXPECT_EQ(CaptureVisual, face) << window;
        Mouse(Kind::Move, kAt + CSize(60, 65));
        // Paints just what was asked for. A full paint here would hide a drag that forgot to ask
        // for its repaint.
        panel.PaintPending();
        // Five pixels right of and below the drag point (60, 65), so the marker has followed. The
        // next check looks at the same offset from the press point (40, 50), where the marker must
        // be gone.
        EXPECT_EQ(panel.PixelAt(kAt.x + 65, kAt.y + 70), kMarker) << window;
        EXPECT_EQ(panel.PixelAt(kAt.x + 45, kAt.y + 55), kGround) << window;
        Mouse(Kind::Release, kAt + CSize(60, 65));
        EXPECT_EQ(CaptureVisual, nullptr) << window;
        Mouse(Kind::Move, kAt + CSize(20, 20));
        // The notes are in face coordinates: the press at panel (70, 70) arrives as 40,50. The
        // moves before the press and after the release leave no note.
        EXPECT_EQ(log.Take(),
                  (std::vector<std::string>{"down 40,50 flags 1 captured 1", "drag 60,65", "up 60,65 captured 0"}))
            << window;

        // Capture calls that name no object of this module do nothing.
        int stranger = 0;
        // The context names its object by pointer, and this one points at an int. The host has to
        // compare the address with the module's objects and not follow it.
        sdk::VNGuiContext made_up{100, 100, &stranger};
        Host(sdk::GUIHOST_SET_CAPTURE, 0, 0, &made_up);
        EXPECT_EQ(CaptureVisual, nullptr);
        EXPECT_EQ(Host(sdk::GUIHOST_HAS_CAPTURE, 0, 0, &made_up), 0);
        EXPECT_EQ(Host(sdk::GUIHOST_HAS_CAPTURE, 0, 0, nullptr), 0);
        // The same sizes with the real face in it, so the object pointer alone makes the
        // difference.
        sdk::VNGuiContext own{100, 100, face};
        Host(sdk::GUIHOST_SET_CAPTURE, 0, 0, &own);
        EXPECT_EQ(Host(sdk::GUIHOST_HAS_CAPTURE, 0, 0, &own), 1);
        Host(sdk::GUIHOST_RELEASE_CAPTURE, 0, 0, &made_up);  // not the holder
        EXPECT_EQ(CaptureVisual, face);
        Host(sdk::GUIHOST_RELEASE_CAPTURE, 0, 0, &own);
        EXPECT_EQ(CaptureVisual, nullptr);

        panel.DeleteChild(face);
        // Deleting an open face closes it first, and the library is told exactly once.
        EXPECT_EQ(log.Take(), std::vector<std::string>{"window close"}) << window;
    }
}

TEST_F(SelfDrawnFace, HostCallsOnPanelObjectsAnswerOnlyForTheModulesOwn)
{
    ASSERT_NE(module, nullptr);
    // Made as a child window because the first question is for its window handle.
    CVisualOb* face = MakeFace(true);
    ASSERT_NE(face, nullptr);
    // The address is passed on as it stands. That is why the panel is cast to CVisualOb* before it
    // comes here: seen as another base class its address could differ, and the host would not find
    // it.
    const auto id = [](const void* p) { return reinterpret_cast<intptr_t>(p); };
    int stranger = 0;
    EXPECT_EQ(Host(sdk::GUIHOST_GET_HWND, id(face)), id(face->AsWndOb()->GetHwnd()));
    EXPECT_EQ(Host(sdk::GUIHOST_GET_HWND, id(&stranger)), 0);
    EXPECT_EQ(Host(sdk::GUIHOST_GET_OBJECT_FIELD, id(face)), id(static_cast<CVisualOb*>(&panel)));
    EXPECT_EQ(Host(sdk::GUIHOST_GET_OBJECT_FIELD, id(&stranger)), 0);
    // The panel (the face's parent) is the module's too.
    EXPECT_EQ(Host(sdk::GUIHOST_GET_HWND, id(static_cast<CVisualOb*>(&panel))), id(panel.Root()));

    sdk::VNPoint point{5, 6};
    // Maps in place from the first object to the second: (5, 6) in the face becomes (35, 26) in
    // the panel. With an unknown object the point keeps its values, as the call after it shows.
    Host(sdk::GUIHOST_MAP_POINT, id(face), id(static_cast<CVisualOb*>(&panel)), &point);
    EXPECT_EQ(point.x, kAt.x + 5);
    EXPECT_EQ(point.y, kAt.y + 6);
    point = {5, 6};
    Host(sdk::GUIHOST_MAP_POINT, id(face), id(&stranger), &point);
    EXPECT_EQ(point.x, 5);
    const CPoint screen = face->LocalToScreen(5, 6);
    point = {5, 6};
    Host(sdk::GUIHOST_CONVERT_POINT, id(face), 0, &point);
    EXPECT_EQ(CPoint(point.x, point.y), screen);
    EXPECT_EQ(Host(sdk::GUIHOST_CONVERT_POINT, id(face), 0, nullptr), 0);

    // Fonts need a skin: without one the record stays as it was.
    sdk::VNFontInfo font{-7, -7, -7, -7, -7};
    EXPECT_EQ(Host(sdk::GUIHOST_GET_FONT_INFO, id(face), id("normal"), &font), 0);
    EXPECT_EQ(font.size, -7);
    EXPECT_EQ(Host(sdk::GUIHOST_GET_FONT_INFO, id(&stranger), id("normal"), &font), 0);

    // With the skin: the style of the lower-cased name, and its font.
    const std::unique_ptr<SkinList> skins = vn::testkit::MakeSampleSkins();
    panel.SetSkin(skins->FindSkin(CString(u"default")));
    struct Case {
        const char* name;
        int32_t size, colour, background, style;
    };
    for (const Case& c :
         {Case{"Heading 1", 14, int32_t(vn::gdi::RGB(20, 20, 120)), int32_t(vn::gdi::RGB(250, 240, 200)), kStyleBold},
          Case{"NORMAL", 11, int32_t(vn::gdi::RGB(200, 30, 30)), -1, kStyleTransparent}}) {
        // Filled afresh for each name, or values left by the first one could pass for an answer to
        // the second.
        font = {-7, -7, -7, -7, -7};
        EXPECT_NE(Host(sdk::GUIHOST_GET_FONT_INFO, id(face), id(c.name), &font), 0) << c.name;
        EXPECT_EQ(font.size, c.size) << c.name;
        EXPECT_EQ(font.colour, c.colour) << c.name;
        EXPECT_EQ(font.background_colour, c.background) << c.name;
        // Masked, because the style may carry further bits that this case doesn't name.
        EXPECT_EQ(font.style & c.style, c.style) << c.name;
        // The height depends on the font found on the machine, so it just has to be positive.
        EXPECT_GT(font.character_height, 0) << c.name;
    }
    panel.SetSkin(nullptr);
}

TEST_F(SelfDrawnFace, FaceIsMadeOnlyWhereTheLibraryAskedForIt)
{
    ASSERT_NE(module, nullptr);
    // A frame on a structure view.
    class StructureFrame : public vn::testkit::Box {
    public:
        StructureFrame() : Box(vn::gdi::RGB(0, 0, 0)) {}
        // The view kind is taken from the frame, so one override is enough to stand for a whole
        // structure view.
        int GetViewMask() override { return kStructureView; }
    };
    struct Case {
        const char* what;
        int width;
        int32_t gui_flags;
        bool structure_view;
        std::uint32_t frame_flags;
        bool made;
        bool resizable;
    };
    const Case cases[] = {
        {"no default width", 0, 0, false, 0, false, false},
        {"plain", 100, 0, false, 0, true, false},
        {"panel views only, on a panel", 100, CPlugin2::kPanelOnly, false, 0, true, false},
        {"panel views only, on a structure view", 100, CPlugin2::kPanelOnly, true, 0, false, false},
        {"resizable asked", 100, CPlugin2::kResizable, false, 0, true, true},
        {"a frame resizable in height only", 100, 0, false, VOF_SIZABLE_Y, true, true},
    };
    for (const Case& c : cases) {
        // Size and flags are set anew for each row, so no row depends on the one before. The first
        // row shows that a width of 0 is enough to prevent a face, though the height is 100.
        Host(sdk::GUIHOST_SET_DEFAULT_SIZE, c.width, 100);
        Host(sdk::GUIHOST_SET_GUI_FLAGS, c.gui_flags);
        auto* frame = c.structure_view ? new StructureFrame : new vn::testkit::Box(vn::gdi::RGB(0, 0, 0));
        panel.AddOwnedChild(frame);
        if (c.frame_flags) frame->SetFlag(c.frame_flags, true);
        // Counted per row and compared as a difference, so faces alive for other reasons don't
        // matter.
        const std::size_t before = OwnerDrawnLink::Live().size();
        module->CreatePanelObject(static_cast<CVisualOb*>(frame), nullptr);
        // Has to stop the test on failure: the lines below take the last link as the face just
        // made.
        ASSERT_EQ(OwnerDrawnLink::Live().size(), before + (c.made ? 1 : 0)) << c.what;
        if (c.made) {
            CVisualOb& face = OwnerDrawnLink::Live().back()->Self();
            EXPECT_EQ(face.GetParent(), frame) << c.what;
            // The two directions go together: a frame that can be sized in height alone still
            // gives a face with both flags.
            for (const std::uint32_t flag : {VOF_SIZABLE_X, VOF_SIZABLE_Y})
                EXPECT_EQ(face.TestFlag(flag), c.resizable) << c.what << " " << flag;
            for (const std::uint32_t flag : {VOF_FILL_X, VOF_FILL_Y, VOF_MENU_TO_PARENT, VOF_REDRAW_ON_SIZE, VOF_OWNED})
                EXPECT_TRUE(face.TestFlag(flag)) << c.what << " " << flag;
        }
        // The panel owns the frame, and the frame's face goes with it.
        panel.DeleteChild(frame);
    }
}

TEST_F(SelfDrawnFace, ModuleThatGoesTakesItsFaceWithIt)
{
    ASSERT_NE(module, nullptr);
    CVisualOb* face = MakeFace(false);
    ASSERT_NE(face, nullptr);
    const std::size_t before = OwnerDrawnLink::Live().size();
    module->Delete();  // leaves its container, tells its listeners
    module = nullptr;
    // From here on face points to a destroyed object; just the list and the panel's pixels may be
    // looked at.
    EXPECT_EQ(OwnerDrawnLink::Live().size(), before - 1);
    panel.PaintAll();
    // This spot, (50, 50) in the face, showed the line colour while the face was there. The full
    // paint would also fail here if the panel still held the object.
    EXPECT_EQ(panel.PixelAt(kAt.x + 50, kAt.y + 50), kPanel);
}

namespace {

// A built-in face that counts the keys it gets.
class KeyCountingFace final : public hasOwnerDrawn {
public:
    KeyCountingFace() : hasOwnerDrawn(nullptr, false) {}
    // Records the key and passes nothing on, so whatever the listener hears cannot have come
    // through the owner.
    void OnKeyDown(CVisualOb*, int key, int, int) override { downs.push_back(key); }
    void OnKeyUp(CVisualOb*, int key, int, int) override { ups.push_back(key); }
    std::vector<int> downs, ups;
};

}  // namespace

TEST(SelfDrawnKeys, AKeyOnAFocusedFaceReachesTheOwnerOnceThenTheKeyListener)
{
    StartUpGlobals();
    vn::testkit::ResetGuiState();
    PanelWindow panel(120, 80);
    // Declared after the panel and so destroyed before it, taking its face out while the panel
    // still stands.
    KeyCountingFace owner;
    owner.CreatePanelObject(static_cast<CVisualOb*>(&panel), nullptr);
    ASSERT_FALSE(OwnerDrawnLink::Live().empty());
    CVisualOb& face = OwnerDrawnLink::Live().back()->Self();
    vn::testkit::Box listener(vn::gdi::RGB(0, 0, 0));
    panel.AddChild(&listener);
    // Face and listener are both set, so the one key has two takers and a double delivery to the
    // owner would show as a second entry.
    FocusVisual = &face;
    KeyListenerVisual = &listener;
    vn::wnd::KeyEvent key;
    key.virtualKey = 'Q';
    vn::wnd::InjectKey(panel.Root(), key);
    // A fresh event stands for a press, so the same record is sent again as the release.
    key.down = false;
    vn::wnd::InjectKey(panel.Root(), key);
    vn::wnd::RunUntilIdle();
    EXPECT_EQ(owner.downs, std::vector<int>{'Q'});
    EXPECT_EQ(owner.ups, std::vector<int>{'Q'});
    std::vector<vn::testkit::InputRecord::What> heard;
    for (const auto& record : listener.input) heard.push_back(record.what);
    EXPECT_EQ(heard, (std::vector<vn::testkit::InputRecord::What>{vn::testkit::InputRecord::KeyDown,
                                                                  vn::testkit::InputRecord::KeyUp}));
    // The listener lives on the stack and was added without ownership, so it must leave the panel
    // before either is destroyed. The reset after it clears the focus and listener globals, which
    // point to locals of this test.
    panel.RemoveChild(&listener);
    vn::testkit::ResetGuiState();
}
