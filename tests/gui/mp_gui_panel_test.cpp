// Second-generation GUIs as panel objects (the fixture of
// tests/plugins/mp): the instance's menu entry picked on the panel comes
// back as its own id for both kinds, the panel capture belongs to the object
// that took it, and open, measure and the clip reach the instance.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/CUG.h"
#include "gui/ContextMenuBuilder.h"
#include "gui/GuiState.h"
#include "gui/SkinList.h"
#include "gui/ui_plugin3.h"
#include "gui/ui_plugin3_hwnd.h"
#include "platform/wnd/CWnd.h"
#include "platform/wnd/Input.h"
#include "platform/wnd/Menus.h"
#include "platform/wnd/Messaging.h"
#include "platform/wnd/ModalServices.h"
#include "platform/wnd/Windows.h"
#include "testkit/PanelRig.h"
#include "testkit/ProjectBuilder.h"
#include "testkit/SkinSample.h"
#include "tests/registry/MpFixture.h"

namespace {

using vn::testkit::PanelWindow;

// Type records of "MP Gain" in each graphics kind; each holds its library
// open for the GUIs it makes.
std::vector<std::unique_ptr<Module_Info3>>& Types()
{
    // Static, so the records stay until the program ends and no GUI can outlive the library its
    // code is in.
    static std::vector<std::unique_ptr<Module_Info3>> types;
    return types;
}

// A GUI of "MP Gain" in that graphics kind, made by its type record.
std::unique_ptr<CObject> MakeGui(const char* api)
{
    StartUpGlobals();
    auto types = ReadModuleDescriptions(CString::FromUtf8(mp_fixture::LibraryPath("vn_mp_fixture.vnm").string()),
                                        std::string("<Module id=\"MP Gain\" graphicsApi=\"") + api +
                                            "\"><GUI><Pin id=\"0\"/></GUI></Module>")
                     .types;
    // Exactly one type is expected; otherwise the result is null, and the tests assert on it
    // before going on.
    if (types.size() != 1) return nullptr;
    // The record is stored before it makes the GUI, so it is already in its lasting place when the
    // object is created.
    Types().push_back(std::move(types[0]));
    return std::unique_ptr<CObject>(Types().back()->CreateGuiObject());
}

// Gives null for a null object as well as for one that is no visual, so one assert after MakeGui
// covers both.
CVisualOb* AsVisual(CObject* object)
{
    return dynamic_cast<CVisualOb*>(object);
}

// Reaches the host the way a plug-in does, by interface id. The pointer starts as null, so a host
// without the interface gives null to the caller.
vnmp::IVnGraphicsHostComposited* CompositedHost(MpGuiHost& gui)
{
    void* found = nullptr;
    gui.GetUserInterfaceHost()->QueryInterface(&vnmp::IID_COMPOSITED_GRAPHICS_HOST, &found);
    return static_cast<vnmp::IVnGraphicsHostComposited*>(found);
}

struct MpGuiPanel : ::testing::Test {
    void SetUp() override
    {
        vn::testkit::ResetGuiState();
        GetContextMenuBuilder().Reset();
        vn::wnd::Headless().Reset();
    }
    void TearDown() override
    {
        GetContextMenuBuilder().Reset();
        vn::wnd::Headless().Reset();
        vn::testkit::ResetGuiState();
    }
    // The object placed in the panel and opened; the panel does not own it.
    void Place(CVisualOb& object, const CRect& rect)
    {
        // AddChild, unlike AddOwnedChild, leaves the object with the test. Each test therefore has
        // to take it out of the panel before it is destroyed.
        panel.AddChild(&object);
        // The object is measured and given its rectangle before it opens, so it already has its
        // place when the instance's open is called.
        object.Measure(rect.Width(), rect.Height());
        object.SetRect(rect);
        object.Open();
        panel.PaintAll();
    }
    PanelWindow panel{200, 150};
};

}  // namespace

TEST_F(MpGuiPanel, MenuEntryPickedOnThePanelComesBackAsTheGuisOwnIdForBothKinds)
{
    for (const char* api : {"composited", "HWND"}) {
        SCOPED_TRACE(api);
        mp_fixture::Log log;
        std::unique_ptr<CObject> object = MakeGui(api);
        CVisualOb* visual = AsVisual(object.get());
        ASSERT_NE(visual, nullptr);
        // The graphics kind picks the class: only "HWND" gives the windowed one.
        EXPECT_EQ(dynamic_cast<ui_plugin3_hwnd*>(object.get()) != nullptr, std::string(api) == "HWND");
        // Taken right after the object is made, while the newest instance in the log is still this
        // one. The id then filters the log for it.
        const int gui = log.LastMade();
        Place(*visual, CRect(20, 20, 120, 80));
        EXPECT_TRUE(log.Has("gui open", gui));

        std::u16string shown;
        // Plays the user and looks for the entry by its text, because the number in the menu
        // belongs to the builder and not to the GUI. 0 means nothing was chosen, and then shown
        // stays empty.
        vn::wnd::Headless().menuScript = [&](vn::wnd::HMENU menu, vn::wnd::UINT, vn::gdi::POINT, vn::wnd::HWND) {
            for (const vn::wnd::MenuItemView& item : vn::wnd::MenuItems(menu))
                if (item.text == u"Reset") {
                    shown = item.text;
                    return static_cast<unsigned>(item.id);
                }
            return 0u;
        };
        for (const vn::wnd::MouseEvent::Kind kind :
             {vn::wnd::MouseEvent::Kind::Press, vn::wnd::MouseEvent::Kind::Release}) {
            vn::wnd::MouseEvent e;
            e.kind = kind;
            e.button = vn::wnd::MouseButton::Right;
            // Inside the object's rectangle (20, 20)-(120, 80), so the right click lands on it in
            // both rounds.
            e.point = CPoint(50, 40);
            vn::wnd::InjectMouse(panel.Root(), e);
        }
        vn::wnd::RunUntilIdle();
        EXPECT_EQ(shown, u"Reset");
        // The whole list is compared: one call, with the GUI's own id 5 instead of the menu's
        // number.
        EXPECT_EQ(log.Starting("gui menu", gui), std::vector<std::string>{"gui menu 5"});
        panel.RemoveChild(visual);
        visual->Close();
    }
}

TEST_F(MpGuiPanel, CaptureAnswersOneOnlyForTheObjectThatHoldsIt)
{
    mp_fixture::Log log;
    std::unique_ptr<CObject> mine_object = MakeGui("composited");
    std::unique_ptr<CObject> theirs_object = MakeGui("composited");
    auto* mine = dynamic_cast<ui_plugin3*>(mine_object.get());
    auto* theirs = dynamic_cast<ui_plugin3*>(theirs_object.get());
    ASSERT_TRUE(mine && theirs);
    vn::testkit::Box box(vn::gdi::RGB(90, 90, 90));
    Place(*mine, CRect(0, 0, 60, 40));
    Place(*theirs, CRect(70, 0, 130, 40));
    Place(box, CRect(0, 60, 60, 100));
    vnmp::IVnGraphicsHostComposited* my_host = CompositedHost(*mine);
    vnmp::IVnGraphicsHostComposited* their_host = CompositedHost(*theirs);
    ASSERT_TRUE(my_host && their_host);
    const auto held = [](vnmp::IVnGraphicsHostComposited* host) {
        // Starts at a value that is neither answer, so a call that writes nothing can't pass for
        // yes or no.
        int32_t answer = -1;
        EXPECT_EQ(host->GetCapture(&answer), 0);
        return answer;
    };

    EXPECT_EQ(my_host->SetCapture(), 0);
    // The instance's capture is the panel's ordinary one: the host sets the same global that any
    // object uses.
    EXPECT_EQ(CaptureVisual, mine);
    EXPECT_EQ(held(my_host), 1);
    EXPECT_EQ(held(their_host), 0);
    EXPECT_EQ(their_host->ReleaseCapture(), 0);  // not the holder: changes nothing
    EXPECT_EQ(held(my_host), 1);
    // The box takes the capture without a word to the host. The host must look at the current
    // holder each time; a flag of its own would still say 1.
    box.SetCapture();  // a sibling takes it
    EXPECT_EQ(held(my_host), 0);
    // Taken again, because the release below changes something only for the holder.
    EXPECT_EQ(my_host->SetCapture(), 0);
    EXPECT_EQ(my_host->ReleaseCapture(), 0);
    EXPECT_EQ(CaptureVisual, nullptr);
    EXPECT_EQ(held(my_host), 0);
    // None of the three is owned by the panel, which outlives them as a member of the fixture, so
    // each is taken out before it goes.
    for (CVisualOb* visual :
         {static_cast<CVisualOb*>(mine), static_cast<CVisualOb*>(theirs), static_cast<CVisualOb*>(&box)}) {
        panel.RemoveChild(visual);
        visual->Close();
    }
}

TEST_F(MpGuiPanel, MeasureIsTheInstancesAnswerPointsMapToTheScreenAndFontsComeFromTheSkin)
{
    struct Case {
        const char* api;
        CSize measured;  // the fixture offers composited graphics only
    };
    for (const Case& c : {Case{"composited", CSize(40, 20)}, Case{"HWND", CSize(0, 0)}}) {
        SCOPED_TRACE(c.api);
        std::unique_ptr<CObject> object = MakeGui(c.api);
        CVisualOb* visual = AsVisual(object.get());
        ASSERT_NE(visual, nullptr);
        // The space on offer is 500 x 500, but the instance's own size wins. Without the windowed
        // interface nothing answers, and the size is empty.
        EXPECT_EQ(visual->Measure(500, 500), c.measured);
        EXPECT_EQ(visual->GetMeasuredSize(), c.measured);
    }
    std::unique_ptr<CObject> object = MakeGui("composited");
    auto* gui = dynamic_cast<ui_plugin3*>(object.get());
    ASSERT_NE(gui, nullptr);
    Place(*gui, CRect(30, 25, 70, 45));
    // In the object's own coordinates and changed in place: (4, 5) plus the origin (30, 25) is
    // (34, 30) in the panel, which then goes to the screen.
    vnmp::MpPoint point{4, 5};
    EXPECT_EQ(CompositedHost(*gui)->MapPoint(&point), 0);
    const CPoint screen = panel.LocalToScreen(34, 30);
    EXPECT_EQ(point.x, screen.x);
    EXPECT_EQ(point.y, screen.y);

    const std::unique_ptr<SkinList> skins = vn::testkit::MakeSampleSkins();
    panel.SetSkin(skins->FindSkin(CString(u"default")));
    vnmp::MpFontInfo info{};
    intptr_t font = 0;
    EXPECT_EQ(CompositedHost(*gui)->GetFontInfo(u"Heading 1", &info, &font), 0);
    EXPECT_EQ(info.size, 14);
    EXPECT_EQ(info.background, static_cast<int32_t>(vn::gdi::RGB(250, 240, 200)));
    EXPECT_NE(font, 0);
    // The skins are a local of this test and die before the panel, so the panel must let go of
    // them first.
    panel.SetSkin(nullptr);
    panel.RemoveChild(gui);
    gui->Close();
}

namespace {

// A windowed GUI instance made in the test: its open makes the window it is
// told to (or answers a handle of its choice), its close destroys it.
class WindowedInstance final : public vnmp::IMpGraphicsWindow {
public:
    // OwnChild is a real child of the given parent, MadeUp is a number and no window, and
    // TheParent is a real window that is not the GUI's.
    enum class Answer { OwnChild, MadeUp, TheParent };
    explicit WindowedInstance(Answer answer) : answer_(answer) {}
    int32_t QueryInterface(const vnmp::MpGuid* iid, void** object) override
    {
        *object = vnmp::GuidsEqual(*iid, vnmp::IID_MP_GRAPHICS_WINDOW) ? this : nullptr;
        // Success depends on the pointer just stored, so the status and the result can't disagree.
        return *object ? vnmp::MP_OK : vnmp::MP_NOSUPPORT;
    }
    // Nothing is counted: the instance lives on the test's stack, and the test decides when it
    // ends.
    int32_t AddRef() override { return 0; }
    int32_t Release() override { return 0; }
    int32_t Measure(int32_t, int32_t, vnmp::MpSize* size) override
    {
        *size = {50, 30};
        return vnmp::MP_OK;
    }
    int32_t PlaceWindow(int32_t top, int32_t bottom, int32_t left, int32_t right) override
    {
        // The arguments come as top, bottom, left, right and are put into CRect's order, so the
        // expected rectangles read as usual.
        placed.push_back(CRect(left, top, right, bottom));
        // window_ is set only for OwnChild, so in the other two cases the call is recorded and no
        // window moves.
        if (window_) vn::wnd::SetWindowPos(window_, nullptr, left, top, right - left, bottom - top, 0);
        return vnmp::MP_OK;
    }
    int32_t Open(intptr_t parent, intptr_t* window) override
    {
        parent_given = parent;
        const auto parent_window = reinterpret_cast<vn::wnd::HWND>(parent);
        switch (answer_) {
        case Answer::OwnChild:
            // The 10 x 10 size is provisional; the real one arrives through PlaceWindow.
            window_ = vn::wnd::CreateWindowEx(0, AfxRegisterWndClass(0), u"", vn::wnd::WS_CHILD | vn::wnd::WS_VISIBLE,
                                              0, 0, 10, 10, parent_window, 0, nullptr, nullptr);
            *window = reinterpret_cast<intptr_t>(window_);
            break;
        case Answer::MadeUp:
            *window = 0x5eed;
            break;
        case Answer::TheParent:
            *window = parent;
            break;
        }
        return vnmp::MP_OK;
    }
    int32_t Close() override
    {
        // Destroys only a window it made itself, but every call is counted, so a second close
        // would show.
        if (window_) vn::wnd::DestroyWindow(window_);
        window_ = nullptr;
        ++closed;
        return vnmp::MP_OK;
    }

    std::vector<CRect> placed;
    intptr_t parent_given = 0;
    int closed = 0;

private:
    Answer answer_;
    vn::wnd::HWND window_ = nullptr;
};

}  // namespace

TEST_F(MpGuiPanel, WindowedGuiIsPlacedInTheParentsClientAreaAndOnlyItsOwnChildIsTaken)
{
    using Answer = WindowedInstance::Answer;
    struct Case {
        const char* what;
        Answer answer;
        bool taken;
    };
    for (const Case& c :
         {Case{"its own child window", Answer::OwnChild, true}, Case{"a made-up handle", Answer::MadeUp, false},
          Case{"the panel's own window", Answer::TheParent, false}}) {
        SCOPED_TRACE(c.what);
        // Declared outside the inner block, so it outlives the GUI object that is attached to it.
        WindowedInstance instance(c.answer);
        {
            ui_plugin3_hwnd gui(nullptr);
            gui.AttachPlugin(&instance);
            vn::testkit::Box frame(vn::gdi::RGB(60, 60, 60));
            Place(frame, CRect(10, 10, 150, 120));
            // Nested in a frame at (10, 10), so that a placement that forgot the ancestors' offset
            // would give different numbers.
            frame.AddChild(&gui);
            EXPECT_EQ(gui.Measure(500, 500), CSize(50, 30));
            gui.SetRect(CRect(5, 6, 55, 36));
            EXPECT_TRUE(instance.placed.empty()) << "placed only while open";
            gui.Open();
            // The frame is an object without a window, so the parent handed over is the panel's
            // window.
            EXPECT_EQ(instance.parent_given, reinterpret_cast<intptr_t>(panel.Root()));
            ASSERT_FALSE(instance.placed.empty());
            // The rectangle (5, 6)-(55, 36) moved by the frame's (10, 10).
            EXPECT_EQ(instance.placed.back(), CRect(15, 16, 65, 46));  // in the panel window's client area
            // Only a real child of the parent is taken. The made-up number is no window, and
            // taking the panel's own would tie the panel to this GUI's close.
            EXPECT_EQ(gui.m_hWnd != nullptr, c.taken);
            if (c.taken) EXPECT_EQ(gui.GetHwnd(), reinterpret_cast<vn::wnd::HWND>(gui.GetWindow()));
            EXPECT_TRUE(vn::wnd::IsWindow(panel.Root()));
            gui.SetRect(CRect(7, 6, 57, 36));
            // While open, each new rectangle goes on to the instance at once: 7 + 10 = 17.
            EXPECT_EQ(instance.placed.back(), CRect(17, 16, 67, 46));
            gui.Close();
            // Closing twice must reach the instance once, which the count below checks.
            gui.Close();  // only while open
            EXPECT_EQ(instance.closed, 1);
            EXPECT_EQ(gui.m_hWnd, nullptr);
            frame.RemoveChild(&gui);
            panel.RemoveChild(&frame);
        }
        EXPECT_TRUE(vn::wnd::IsWindow(panel.Root())) << "the panel's window is never taken or destroyed";
    }
}
