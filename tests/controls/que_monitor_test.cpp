// The queue monitor draws how full the two queues between the threads are:
// a cyan bar rising from the bottom, a red strip across the top quarter while
// messages wait in the overflow store, nothing on the left without a running
// audio master. It reads the queues while the audio thread writes them.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "controls/ui_que_monitor.h"
#include "engine/interThreadQue.h"
#include "platform/gdi/WinTypes.h"
#include "shell/CVarnolaAppBase.h"
#include "testkit/PanelRig.h"
#include "testkit/ProjectBuilder.h"

namespace {

// Ring size in bytes. The cases lean on its edge: 1023 bytes fill the ring without spilling, while
// 1025 or more spill into the overflow store.
constexpr int kRing = 1024;

// Stands in for the application and hands the monitor whichever queues a test sets. A null queue
// to the audio thread is how the tests express that no audio master is running.
class QueueApp final : public CVarnolaAppBase {
public:
    const interThreadQue* QueueToAudio() const override { return to_audio; }
    const interThreadQue* QueueFromAudio() const override { return from_audio; }
    size_t IdleClientCount() const { return IdleClients().size(); }

    // Borrowed pointers. Tests declare the queues before the app and the panel, so the queues are
    // destroyed last.
    const interThreadQue* to_audio = nullptr;
    const interThreadQue* from_audio = nullptr;
};

// Pushes one block of the given size and commits it. Nobody reads the queue in these tests, so the
// bytes stay there and their content does not matter.
void Fill(interThreadQue& queue, int bytes)
{
    const std::vector<std::uint8_t> data(static_cast<size_t>(bytes), 0x5A);
    queue.Push(bytes, data.data());
    queue.Commit();
}

enum class Colour { kBlack, kCyan, kRed };

// Expected colours go through the same conversion as the surface's pixels, so the comparison does
// not depend on the channel order.
std::uint32_t PixelOf(Colour c)
{
    switch (c) {
    case Colour::kCyan:
        return vn::gdi::ColorToPixel(vn::gdi::RGB(0, 255, 255));
    case Colour::kRed:
        return vn::gdi::ColorToPixel(vn::gdi::RGB(255, 0, 0));
    default:
        return vn::gdi::ColorToPixel(vn::gdi::RGB(0, 0, 0));
    }
}

// The monitor on a panel, belonging to a module of a project of the app.
struct MonitorPanel {
    // The builder gets the app so that the module's project leads the monitor to the app's queues.
    // SetUG comes before Measure and Open, as the monitor finds them through its module.
    explicit MonitorPanel(QueueApp& app) : builder(&app)
    {
        module = builder.AddModule(builder.Root(), u"VN Que Monitor");
        monitor = new ui_que_monitor;
        window.AddOwnedChild(monitor);
        monitor->SetUG(module);
        // Offers more room than needed; the monitor is expected to answer with its fixed size,
        // which the first test checks.
        const CSize size = monitor->Measure(200, 300);
        monitor->SetRect(CRect(CPoint(0, 0), size));
        monitor->Open();
    }
    // Repaints the whole window before reading, so it cannot show whether the monitor asked for a
    // repaint. Tests of that read window.PixelAt directly.
    std::uint32_t At(int x, int y)
    {
        window.PaintAll();
        return window.PixelAt(x, y);
    }

    vn::testkit::ProjectBuilder builder;
    // Declared after the builder and so destroyed before it: the monitor goes while its module
    // still exists.
    vn::testkit::PanelWindow window{40, 100};
    CUG* module = nullptr;
    ui_que_monitor* monitor = nullptr;  // owned by the window
};

}  // namespace

TEST(QueueMonitor, DrawsKnownQueueStates)
{
    vn::testkit::ResetGuiState();
    // Rows of the 80-pixel high monitor: the quarter line is row 20.
    struct Case {
        const char* name;
        int fill_to_audio;    // bytes pushed; -1: no audio master
        int fill_from_audio;  // bytes pushed
        // Left colours are sampled at x = 4, the queue to the audio thread, and right ones at x =
        // 14, the queue from it.
        Colour left_top, left_row_20, left_row_78, left_row_79;
        Colour right_top, right_row_20, right_row_79;
    };
    // The bar's top is 20 + 60 * free / 1024, with 1023 bytes free at most. Empty gives 79, so one
    // cyan row remains; full gives 20. Spilling leaves the bar at 20 and adds the red strip.
    const Case cases[] = {
        {"empty", 0, 0, Colour::kBlack, Colour::kBlack, Colour::kBlack, Colour::kCyan, Colour::kBlack, Colour::kBlack,
         Colour::kCyan},
        {"full", kRing - 1, kRing - 1, Colour::kBlack, Colour::kCyan, Colour::kCyan, Colour::kCyan, Colour::kBlack,
         Colour::kCyan, Colour::kCyan},
        {"overflow", kRing + 100, 0, Colour::kRed, Colour::kCyan, Colour::kCyan, Colour::kCyan, Colour::kBlack,
         Colour::kBlack, Colour::kCyan},
        {"half", kRing / 2, 0, Colour::kBlack, Colour::kBlack, Colour::kCyan, Colour::kCyan, Colour::kBlack,
         Colour::kBlack, Colour::kCyan},
        {"no audio master", -1, kRing + 1, Colour::kBlack, Colour::kBlack, Colour::kBlack, Colour::kBlack, Colour::kRed,
         Colour::kCyan, Colour::kCyan},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        interThreadQue to_audio(kRing);
        interThreadQue from_audio(kRing);
        if (c.fill_to_audio > 0) Fill(to_audio, c.fill_to_audio);
        if (c.fill_from_audio > 0) Fill(from_audio, c.fill_from_audio);
        QueueApp app;
        // The queue object exists in this case too; the app just reports null for it. The left
        // half must then stay black down to row 79, where even an empty queue would draw cyan.
        app.to_audio = c.fill_to_audio < 0 ? nullptr : &to_audio;
        app.from_audio = &from_audio;
        MonitorPanel panel(app);
        EXPECT_EQ(panel.monitor->GetRect().Size(), CSize(ui_que_monitor::kWidth, ui_que_monitor::kHeight));
        EXPECT_EQ(panel.At(4, 0), PixelOf(c.left_top));
        EXPECT_EQ(panel.At(4, 18), PixelOf(c.left_top)) << "the strip ends above the quarter line";
        // Row 19 stays black in all cases, which separates the red strip from a full bar starting
        // at row 20.
        EXPECT_EQ(panel.At(4, 19), PixelOf(Colour::kBlack));
        EXPECT_EQ(panel.At(4, 20), PixelOf(c.left_row_20));
        EXPECT_EQ(panel.At(4, 78), PixelOf(c.left_row_78));
        EXPECT_EQ(panel.At(4, 79), PixelOf(c.left_row_79));
        EXPECT_EQ(panel.At(14, 0), PixelOf(c.right_top));
        EXPECT_EQ(panel.At(14, 20), PixelOf(c.right_row_20));
        EXPECT_EQ(panel.At(14, 79), PixelOf(c.right_row_79));
        EXPECT_EQ(panel.At(20, 79), vn::gdi::ColorToPixel(vn::testkit::PanelWindow::kBackground)) << "20 pixels wide";
    }
    // Half full: the bar's top is 20 + 60 * 511 / 1024 = 49.
    interThreadQue half(kRing);
    // 512 bytes used leave 511 free, hence the 511 in the sum above. Rows 48 and 49 pin the
    // rounding down to the pixel.
    Fill(half, kRing / 2);
    QueueApp app;
    app.to_audio = &half;
    MonitorPanel panel(app);
    EXPECT_EQ(panel.At(4, 48), PixelOf(Colour::kBlack));
    EXPECT_EQ(panel.At(4, 49), PixelOf(Colour::kCyan));
    vn::testkit::ResetGuiState();
}

TEST(QueueMonitor, StaysOnTheIdleListAndRepaintsOnEveryTurn)
{
    vn::testkit::ResetGuiState();
    interThreadQue from_audio(kRing);
    QueueApp app;
    app.from_audio = &from_audio;
    {
        // The inner scope destroys the panel while the app is still alive, so the idle list can be
        // counted afterwards.
        MonitorPanel panel(app);
        EXPECT_EQ(app.IdleClientCount(), 1u);
        panel.monitor->Close();
        panel.monitor->Open();
        EXPECT_EQ(app.IdleClientCount(), 1u) << "joins once";
        // Besides checking the empty state, this paints everything, so nothing is left pending
        // before the queue is filled.
        EXPECT_EQ(panel.At(14, 20), PixelOf(Colour::kBlack));
        Fill(from_audio, kRing - 1);
        EXPECT_TRUE(panel.monitor->OnIdle());
        // Paints just what was invalidated. Filling the queue does not touch the window, so the
        // cyan pixel below proves that OnIdle requested the repaint.
        panel.window.PaintPending();
        EXPECT_EQ(panel.window.PixelAt(14, 20), PixelOf(Colour::kCyan)) << "the idle turn repainted it";
        EXPECT_EQ(panel.monitor->GetToolTipText(), u"cat");
    }
    EXPECT_EQ(app.IdleClientCount(), 0u) << "leaves the list when it goes";
    vn::testkit::ResetGuiState();
}

// One thread writes while this one draws, with no lock in the test itself. The final pixels are
// checked after the writer has ended, since what is drawn meanwhile depends on timing.
TEST(QueueMonitorThreads, DrawsWhileTheAudioThreadWrites)
{
    vn::testkit::ResetGuiState();
    interThreadQue from_audio(kRing);
    QueueApp app;
    app.from_audio = &from_audio;
    MonitorPanel panel(app);
    std::atomic<bool> stop{false};
    std::thread audio([&] {
        const std::uint8_t message[24] = {};
        // Enough messages to spill the ring whatever the GUI thread managed meanwhile.
        constexpr int kSpillAtLeast = 4 * kRing / static_cast<int>(sizeof message);
        // Runs for at least the spill count, then until stop is set, with 20000 messages as a
        // ceiling so the overflow store cannot grow without end.
        for (int i = 0; i < 20000 && (i < kSpillAtLeast || !stop.load(std::memory_order_relaxed)); ++i) {
            from_audio.Push(static_cast<int>(sizeof message), message);
            from_audio.Commit();
            if (i % 64 == 0) from_audio.Pump();
        }
    });
    for (int turn = 0; turn < 200; ++turn) {
        panel.monitor->OnIdle();
        panel.window.PaintPending();
    }
    // Relaxed order is enough because the flag carries no other data; the join that follows makes
    // the writer's work visible here.
    stop.store(true, std::memory_order_relaxed);
    audio.join();
    // One more turn after the join draws the final state of the queue, which the turns in the loop
    // may have missed.
    panel.monitor->OnIdle();
    panel.window.PaintPending();
    // Written past its ring: the queue spilled, and the monitor shows it.
    EXPECT_EQ(panel.At(14, 0), PixelOf(Colour::kRed));
    EXPECT_EQ(panel.At(14, 20), PixelOf(Colour::kCyan));
    vn::testkit::ResetGuiState();
}
