// The plug-in's editor on a real X display (a private Xvfb): a host of our
// own makes a window, opens the editor in it through effEditOpen, sends X
// input and reads its window back. Skips, saying why, without a display.
#include <gtest/gtest.h>

#include <dirent.h>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/wnd/Roots.h"
#include "platform/wnd/Windows.h"
#include "platform/x11/Presenter.h"
#include "shell/LiveInstanceList.h"
#include "tests/platform/x11/TestDisplay.h"
#include "tests/shell/EditorRig.h"

// Xlib last: its macros.
#include "tests/platform/x11/TestHost.h"

#include <X11/extensions/XRes.h>

using namespace shell_test;
using vn::x11::test::TestDisplay;
using vn::x11::test::TestHost;

namespace {

constexpr int kWidth = 320, kHeight = 200;
constexpr unsigned long kHostBackground = 0x203040;  // 24-bit true colour: the pixel is the colour
constexpr uint32_t kWindowColour = 0x00FFFFFF;

// A host window of a colour the editor never paints, so that what shows
// is ours only where we copied it. Hosts shown at once sit in places of
// their own (slot 0 to 5): what covers a window reads back as garbage.
std::unique_ptr<TestHost> MakeHost(int slot = 0)
{
    auto host = std::make_unique<TestHost>(*TestDisplay::Name(), kWidth + 40, kHeight + 30);
    if (!host->Ok()) return host;
    XMoveWindow(host->d, host->window, (slot % 2) * (kWidth + 60), (slot / 2) * (kHeight + 50));
    XSetWindowBackground(host->d, host->window, kHostBackground);
    XClearWindow(host->d, host->window);
    XSync(host->d, False);
    return host;
}

std::vector<uint32_t> SurfaceWords(const Plugin& p)
{
    std::vector<uint32_t> out;
    const vn::gdi::Surface* s = vn::wnd::RootSurface(EditorOf(p).GetView().GetSafeHwnd());
    if (!s) return out;
    for (int y = 0; y < s->Height(); ++y)
        for (int x = 0; x < s->Width(); ++x) out.push_back(s->Pixel(x, y) & 0x00FFFFFF);
    return out;
}

// The first pixel where the window and the headless paint differ.
std::string FirstDifference(const std::vector<uint32_t>& shown, const std::vector<uint32_t>& painted)
{
    if (shown.size() != painted.size())
        return "sizes differ: " + std::to_string(shown.size()) + " and " + std::to_string(painted.size());
    for (size_t i = 0; i < shown.size(); ++i)
        if (shown[i] != painted[i])
            return "at (" + std::to_string(i % kWidth) + ", " + std::to_string(i / kWidth) +
                   "): " + std::to_string(shown[i]) + " instead of " + std::to_string(painted[i]);
    return "";
}

// The editor's window inside the host's, and that it is the presenter's.
::Window EditorWindow(const TestHost& host, const Plugin& p)
{
    const std::vector<::Window> children = host.Children(host.window);
    const vn::x11::Presenter* presenter = EditorOf(p).GetPresenter();
    if (children.size() != 1 || !presenter || children[0] != presenter->Window()) return 0;
    return children[0];
}

// The editor's pixels on the display against its headless paint.
std::string ShowsItsPaint(const TestHost& host, const Plugin& p)
{
    const ::Window w = EditorWindow(host, p);
    if (!w) return "no editor window in the host's window";
    return FirstDifference(host.Read(w, kWidth, kHeight), SurfaceWords(p));
}

// What the host sent reaches the editor on the host's next idle call.
void Deliver(const TestHost& host, Plugin& p)
{
    XSync(host.d, False);
    p.Dispatch(effEditIdle);
}

// Resources the X server holds, summed over its clients, by type name, and
// the number of clients ("clients").
std::map<std::string, unsigned> ServerResources(Display* d)
{
    std::map<std::string, unsigned> out;
    int count = 0;
    XResClient* clients = nullptr;
    if (!XResQueryClients(d, &count, &clients)) return out;
    out["clients"] = static_cast<unsigned>(count);
    for (int i = 0; i < count; ++i) {
        int types = 0;
        XResType* kinds = nullptr;
        if (!XResQueryClientResources(d, clients[i].resource_base, &types, &kinds)) continue;
        for (int k = 0; k < types; ++k) {
            char* name = XGetAtomName(d, kinds[k].resource_type);
            if (name) out[name] += kinds[k].count;
            XFree(name);
        }
        XFree(kinds);
    }
    XFree(clients);
    return out;
}

size_t OpenFileDescriptors()
{
    size_t n = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (readdir(dir)) ++n;
        closedir(dir);
    }
    return n;
}

// A plug-in whose editor shows on the test display.
struct Session {
    RecordingHost vst_host;
    ScopedProject project{EditorProject(kWidth, kHeight)};
    ScopedDisplayVariable display{TestDisplay::Name()};
    ScopedRecordingPanels panels;
};

}  // namespace

TEST(EditorOnDisplay, ShowsTheRootViewInTheHostsWindowAndTakesItsInput)
{
    VN_NEED_DISPLAY();
    Session s;
    auto host = MakeHost();
    ASSERT_TRUE(host->Ok());
    auto p = MakePlugin();
    ASSERT_TRUE(p);
    ERect* rect = nullptr;
    ASSERT_EQ(p->Dispatch(effEditGetRect, 0, 0, &rect), 1);
    EXPECT_EQ(rect->right, kWidth);
    EXPECT_EQ(rect->bottom, kHeight);

    ASSERT_EQ(p->Dispatch(effEditOpen, 0, 0, host->ParentArgument()), 1) << EditorOf(*p).OpenError();
    EXPECT_TRUE(LiveInstanceList::Instance().IsTimerRunning());
    ASSERT_EQ(s.panels.records.size(), 1u);
    const PanelRecord& record = *s.panels.records[0];
    ASSERT_FALSE(record.calls.empty());
    EXPECT_EQ(record.calls.front().what, PanelCall::Open);
    EXPECT_EQ(record.calls.front().screen, CPoint(kWidth, kHeight)) << "the tree opens for the whole client area";

    const ::Window editor = EditorWindow(*host, *p);
    ASSERT_NE(editor, 0u);
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(host->d, editor, &a));
    EXPECT_EQ(a.width, kWidth);
    EXPECT_EQ(a.height, kHeight);
    EXPECT_EQ(a.map_state, IsViewable);
    // The background, on the display as painted headless.
    EXPECT_EQ(ShowsItsPaint(*host, *p), "");
    EXPECT_EQ(host->Read(editor, 1, 1), (std::vector<uint32_t>{kWindowColour}));

    host->Click(editor, 30, 40);
    host->Tap(editor, XK_a);
    host->Click(editor, 50, 60, Button3);
    Deliver(*host, *p);

    const auto downs = record.Of(PanelCall::LButtonDown);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].point, CPoint(30, 40));
    EXPECT_EQ(record.Of(PanelCall::LButtonUp).size(), 1u);
    // No panel object has the focus: the key is the view's own, and the
    // character it types goes nowhere.
    const auto keys = record.Of(PanelCall::ListenerKey);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].key.kind, PanelKey::Down);
    EXPECT_EQ(keys[0].key.code, static_cast<unsigned>('A'));
    EXPECT_EQ(keys[1].key.kind, PanelKey::Up);
    EXPECT_TRUE(record.Of(PanelCall::FocusKey).empty());
    const auto menus = record.Of(PanelCall::Menu);
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0].point, CPoint(50, 60));
    int sx = 0, sy = 0;
    ::Window child = 0;
    XTranslateCoordinates(host->d, editor, DefaultRootWindow(host->d), 50, 60, &sx, &sy, &child);
    EXPECT_EQ(menus[0].screen, CPoint(sx, sy));

    // What the input painted shows, and nothing else changed.
    EXPECT_EQ(ShowsItsPaint(*host, *p), "");
    const std::vector<uint32_t> shown = host->Read(editor, kWidth, kHeight);
    EXPECT_EQ(shown[41 * kWidth + 31], vn::gdi::ColorToPixel(RecordingPanelView::kClickColor));
    EXPECT_EQ(shown[2 * kWidth + RecordingPanelView::kMark + 2], vn::gdi::ColorToPixel(RecordingPanelView::kKeyColor));
    EXPECT_EQ(shown[100 * kWidth + 200], kWindowColour);

    p->Dispatch(effEditClose);
    EXPECT_TRUE(host->Children(host->window).empty());
    EXPECT_TRUE(record.deleted) << "the panel view goes with the window";
    EXPECT_EQ(EditorOf(*p).getSystemWindow(), nullptr);
}

TEST(EditorOnDisplay, OpeningAndClosing100TimesLeavesNoWindowsResourcesOrMemory)
{
    VN_NEED_DISPLAY();
    Session s;
    auto host = MakeHost();
    ASSERT_TRUE(host->Ok());
    int event_base = 0, error_base = 0;
    const bool counted = XResQueryExtension(host->d, &event_base, &error_base);
    auto p = MakePlugin();
    ASSERT_TRUE(p);
    const size_t top_levels = host->Children(DefaultRootWindow(host->d)).size();
    const size_t windows = vn::wnd::LiveWindowCount();
    const size_t descriptors = OpenFileDescriptors();
    const std::map<std::string, unsigned> resources = ServerResources(host->d);

    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(p->Dispatch(effEditOpen, 0, 0, host->ParentArgument()), 1)
            << "round " << i << ": " << EditorOf(*p).OpenError();
        const ::Window editor = EditorWindow(*host, *p);
        ASSERT_NE(editor, 0u) << "round " << i;
        // Input and paint on the way: the pointer over the view makes its
        // tool-tip window, a click repaints.
        host->Motion(editor, 5 + i, 7);
        host->Click(editor, 10 + i, 20);
        Deliver(*host, *p);
        if (i % 10 == 0) {
            EXPECT_EQ(ShowsItsPaint(*host, *p), "") << "round " << i;
        }
        p->Dispatch(effEditClose);
        ASSERT_TRUE(host->Children(host->window).empty()) << "round " << i;
    }
    EXPECT_EQ(host->Children(DefaultRootWindow(host->d)).size(), top_levels);
    EXPECT_EQ(vn::wnd::LiveWindowCount(), windows);
    EXPECT_EQ(OpenFileDescriptors(), descriptors) << "a display connection was left open";
    ASSERT_TRUE(counted) << "the display has no X-Resource extension to count with";
    EXPECT_EQ(ServerResources(host->d), resources) << "the X server holds more (pixmaps, GCs, windows...)";
    // The records of every opening: each panel view went.
    ASSERT_EQ(s.panels.records.size(), 100u);
    for (const auto& r : s.panels.records) EXPECT_TRUE(r->deleted);
}

TEST(EditorOnDisplay, FourEditorsOpenedInOneOrderAndClosedInAnotherStayApart)
{
    VN_NEED_DISPLAY();
    Session s;
    constexpr int kCount = 4;
    std::array<std::unique_ptr<TestHost>, kCount> hosts;
    std::array<std::unique_ptr<Plugin>, kCount> plugins;
    for (int i = 0; i < kCount; ++i) {
        hosts[i] = MakeHost(i);
        ASSERT_TRUE(hosts[i]->Ok());
        plugins[i] = MakePlugin();
        ASSERT_TRUE(plugins[i]);
    }
    const size_t windows = vn::wnd::LiveWindowCount();
    for (int i = 0; i < kCount; ++i)
        ASSERT_EQ(plugins[i]->Dispatch(effEditOpen, 0, 0, hosts[i]->ParentArgument()), 1) << i;
    ASSERT_EQ(s.panels.records.size(), static_cast<size_t>(kCount));

    // A click in one editor reaches that editor's panels only and shows
    // in its window.
    auto click_and_check = [&](int i, int x, int y) {
        SCOPED_TRACE(testing::Message() << "editor " << i);
        const size_t before = s.panels.records[i]->Of(PanelCall::LButtonDown).size();
        hosts[i]->Click(EditorWindow(*hosts[i], *plugins[i]), x, y);
        for (int k = 0; k < kCount; ++k)
            if (plugins[k]) Deliver(*hosts[k], *plugins[k]);
        EXPECT_EQ(s.panels.records[i]->Of(PanelCall::LButtonDown).size(), before + 1);
        for (int k = 0; k < kCount; ++k) {
            if (!plugins[k] || !EditorOf(*plugins[k]).IsOpen()) continue;
            EXPECT_EQ(ShowsItsPaint(*hosts[k], *plugins[k]), "") << "editor " << k;
            if (k != i) {
                EXPECT_EQ(s.panels.records[k]->Of(PanelCall::LButtonDown).size(), k < i ? 1u : 0u);
            }
        }
    };
    for (int i = 0; i < kCount; ++i) click_and_check(i, 20 + 10 * i, 30);

    for (int i : {2, 0, 3}) {
        plugins[i]->Dispatch(effEditClose);
        EXPECT_TRUE(hosts[i]->Children(hosts[i]->window).empty()) << i;
        for (int k = 0; k < kCount; ++k) {
            if (EditorOf(*plugins[k]).IsOpen()) {
                EXPECT_EQ(ShowsItsPaint(*hosts[k], *plugins[k]), "") << k;
            }
        }
    }
    click_and_check(1, 100, 100);

    // Instances deleted with their editors still open, in yet another order.
    ASSERT_EQ(plugins[3]->Dispatch(effEditOpen, 0, 0, hosts[3]->ParentArgument()), 1);
    for (int i : {1, 3}) {
        plugins[i].reset();
        EXPECT_TRUE(hosts[i]->Children(hosts[i]->window).empty()) << i;
    }
    for (int i : {0, 2}) plugins[i].reset();
    for (const auto& r : s.panels.records) EXPECT_TRUE(r->deleted);
    EXPECT_EQ(vn::wnd::LiveWindowCount(), windows);
}

TEST(EditorOnDisplay, AHostWindowGoneFirstOrASecondOpenLeavesNoTrouble)
{
    VN_NEED_DISPLAY();
    Session s;
    auto p = MakePlugin();
    ASSERT_TRUE(p);
    const size_t windows = vn::wnd::LiveWindowCount();
    {
        // The host destroys its window (and ours inside it) before it
        // closes the editor.
        auto host = MakeHost();
        ASSERT_EQ(p->Dispatch(effEditOpen, 0, 0, host->ParentArgument()), 1);
        host.reset();
        p->Dispatch(effEditIdle);
        p->Dispatch(effEditIdle);
        p->Dispatch(effEditClose);
        EXPECT_FALSE(EditorOf(*p).IsOpen());
    }
    // A second open without a close moves the editor to the new window.
    auto first = MakeHost(0);
    auto second = MakeHost(1);
    ASSERT_EQ(p->Dispatch(effEditOpen, 0, 0, first->ParentArgument()), 1);
    ASSERT_EQ(p->Dispatch(effEditOpen, 0, 0, second->ParentArgument()), 1);
    EXPECT_TRUE(first->Children(first->window).empty());
    EXPECT_EQ(ShowsItsPaint(*second, *p), "");
    ASSERT_EQ(s.panels.records.size(), 3u);
    EXPECT_TRUE(s.panels.records[1]->deleted);
    // A window id the display does not know fails cleanly.
    EXPECT_EQ(p->Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(uintptr_t{0x7FFFFFF})), 0);
    EXPECT_NE(EditorOf(*p).OpenError().find("host"), std::string::npos) << EditorOf(*p).OpenError();
    EXPECT_TRUE(second->Children(second->window).empty());
    p->Dispatch(effEditClose);
    EXPECT_EQ(vn::wnd::LiveWindowCount(), windows);
}
