// Speed of the window and drawing layer: one full paint of a panel-sized
// window tree (800 x 600 with knobs, labels and the common controls), and
// the text draws that panels make most (a short label centred in a box).

#include <benchmark/benchmark.h>

#include <string>

#include "platform/gdi/Blit.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/Objects.h"
#include "platform/gdi/SystemColors.h"
#include "platform/gdi/Text.h"
#include "platform/wnd/CommonControls.h"
#include "platform/wnd/Messaging.h"
#include "platform/wnd/Painting.h"
#include "platform/wnd/Windows.h"

namespace gdi = vn::gdi;
using namespace vn::wnd;

namespace {

// Times painting through the window layer and text drawing straight to a bitmap. Panel registers
// two window classes and builds a tree of knobs, labels and common controls; its paints arrive as
// messages at KnobProc and PanelProc while RunUntilIdle() runs. TextTarget provides a memory
// device context for the text benchmarks. The knobs and the text benchmarks share the one font
// from LabelFont().
constexpr int kWidth = 800, kHeight = 600;
constexpr int kKnobColumns = 10, kKnobRows = 4, kKnobSize = 60;

// The font is created on the first call and then shared, so callers select it but must not delete
// it.
gdi::HFONT LabelFont()
{
    static gdi::HFONT font = [] {
        gdi::LOGFONTW log;
        // A negative height asks for a character height of 11 units, without the internal leading.
        log.lfHeight = -11;
        const std::u16string face = u"DejaVu Sans";
        for (std::size_t i = 0; i < face.size(); ++i) log.lfFaceName[i] = face[i];
        return gdi::CreateFontIndirect(&log);
    }();
    return font;
}

// A knob as the panels draw one: a face, a pointer line and its value.
LRESULT KnobProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m != WM_PAINT) return DefWindowProc(h, m, w, l);
    PAINTSTRUCT ps;
    // BeginPaint also clears the window's update region; without it WM_PAINT would keep coming
    // back.
    gdi::HDC dc = BeginPaint(h, &ps);
    RECT c;
    GetClientRect(h, &c);
    gdi::FillRect(dc, &c, gdi::GetSysColorBrush(gdi::COLOR_BTNFACE));
    gdi::HBRUSH face = gdi::CreateSolidBrush(gdi::RGB(60, 70, 90));
    gdi::HGDIOBJ oldBrush = gdi::SelectObject(dc, face);
    // Both far edges come from the width, which keeps the face round: at 60 pixels the box runs
    // from (8, 4) to (52, 48).
    gdi::Ellipse(dc, 8, 4, c.right - 8, c.right - 12);
    // The old brush goes back first, because an object must not be deleted while it is selected.
    // The pen below follows the same order.
    gdi::SelectObject(dc, oldBrush);
    gdi::DeleteObject(face);
    gdi::HPEN pen = gdi::CreatePen(gdi::PS_SOLID, 2, gdi::RGB(240, 240, 240));
    gdi::HGDIOBJ oldPen = gdi::SelectObject(dc, pen);
    // The pointer starts at the centre of the face, (30, 26) for a 60-pixel knob, and runs to (46,
    // 10).
    gdi::MoveToEx(dc, c.right / 2, (c.right - 8) / 2, nullptr);
    gdi::LineTo(dc, c.right - 14, 10);
    gdi::SelectObject(dc, oldPen);
    gdi::DeleteObject(pen);
    gdi::HGDIOBJ oldFont = gdi::SelectObject(dc, LabelFont());
    gdi::SetBkMode(dc, gdi::TRANSPARENT);
    // The text takes the lowest 14 pixels and slightly overlaps the face, so it is drawn last.
    RECT text{0, c.bottom - 14, c.right, c.bottom};
    gdi::DrawText(dc, u"440 Hz", &text, gdi::DT_CENTER | gdi::DT_SINGLELINE | gdi::DT_VCENTER);
    gdi::SelectObject(dc, oldFont);
    EndPaint(h, &ps);
    return 0;
}

LRESULT PanelProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_ERASEBKGND) {
        RECT c;
        GetClientRect(h, &c);
        gdi::HBRUSH b = gdi::CreateSolidBrush(gdi::RGB(40, 44, 52));
        // For this message w carries the device context to erase.
        gdi::FillRect(reinterpret_cast<gdi::HDC>(w), &c, b);
        gdi::DeleteObject(b);
        // A non-zero result tells the system that the background is done.
        return 1;
    }
    return DefWindowProc(h, m, w, l);
}

struct Panel {
    HWND root = nullptr;
    Panel()
    {
        WNDCLASS knob;
        knob.lpfnWndProc = KnobProc;
        knob.lpszClassName = u"VnBenchKnob";
        RegisterClass(knob);
        WNDCLASS panel;
        panel.lpfnWndProc = PanelProc;
        panel.lpszClassName = u"VnBenchPanel";
        RegisterClass(panel);
        // WS_CLIPCHILDREN keeps the root's background fill off the areas its children cover.
        root = CreateWindowEx(0, u"VnBenchPanel", u"", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, kWidth, kHeight,
                              nullptr, 0, nullptr, nullptr);
        int id = 100;
        for (int row = 0; row < kKnobRows; ++row) {
            for (int col = 0; col < kKnobColumns; ++col) {
                // The last knob starts at x = 20 + 9 * 76 = 704 and y = 20 + 3 * 90 = 290; its
                // label ends at 368, above the controls that start at 400.
                const int x = 20 + col * (kKnobSize + 16), y = 20 + row * (kKnobSize + 30);
                CreateWindowEx(0, u"VnBenchKnob", u"", WS_CHILD | WS_VISIBLE, x, y, kKnobSize, kKnobSize, root, id++,
                               nullptr, nullptr);
                CreateWindowEx(0, WC_STATIC, u"Cutoff", WS_CHILD | WS_VISIBLE | SS_CENTER, x, y + kKnobSize + 2,
                               kKnobSize, 16, root, id++, nullptr, nullptr);
            }
        }
        for (int i = 0; i < 4; ++i) {
            HWND bar = CreateWindowEx(0, TRACKBAR_CLASS, u"", WS_CHILD | WS_VISIBLE | TBS_AUTOTICKS, 20, 400 + i * 40,
                                      360, 32, root, id++, nullptr, nullptr);
            // Each bar runs from 0 to 127 with a tick every 8 steps, and the four stand at 0, 30,
            // 60 and 90.
            SendMessage(bar, TBM_SETRANGEMAX, 0, 127);
            SendMessage(bar, TBM_SETTICFREQ, 8, 0);
            SendMessage(bar, TBM_SETPOS, 1, 30 * i);
        }
        // The height of 200 includes the drop-down list, not just the closed box.
        HWND combo = CreateWindowEx(0, WC_COMBOBOX, u"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 420, 400, 160, 200,
                                    root, id++, nullptr, nullptr);
        for (const char16_t* s : {u"Low pass", u"High pass", u"Band pass"})
            SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        // The selection is by index, so the texts must be added first.
        SendMessage(combo, CB_SETCURSEL, 0, 0);
        CreateWindowEx(0, WC_EDIT, u"120.00", WS_CHILD | WS_VISIBLE | WS_BORDER, 420, 440, 100, 22, root, id++, nullptr,
                       nullptr);
        CreateWindowEx(0, WC_LISTBOX, u"", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL, 600, 400, 180, 180, root,
                       id++, nullptr, nullptr);
        int y = 480;
        for (const char16_t* b : {u"Load", u"Save", u"Reset"}) {
            CreateWindowEx(0, WC_BUTTON, b, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 420, y, 80, 28, root, id++, nullptr,
                           nullptr);
            y += 34;
        }
        // Handles the messages left from creation, so they do not fall into the first timed paint.
        RunUntilIdle();
    }
    ~Panel()
    {
        // Destroying the root destroys its children too.
        DestroyWindow(root);
        RunUntilIdle();
    }
};

void BM_FullPaint800x600(benchmark::State& state)
{
    Panel panel;
    for (auto _ : state) {
        // This only marks the whole tree as dirty; the painting itself happens in RunUntilIdle(),
        // so both belong in the loop.
        RedrawWindow(panel.root, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        RunUntilIdle();
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
    state.SetLabel("pixels");
}
BENCHMARK(BM_FullPaint800x600)->Unit(benchmark::kMillisecond);

// Members are initialised in the order they are declared, and this one matters: the context and
// bitmap must exist before anything is selected.
struct TextTarget {
    gdi::HDC dc = gdi::CreateCompatibleDC(nullptr);
    gdi::HBITMAP bitmap = gdi::CreateBitmap(128, 128, 1, 32, nullptr);
    gdi::HGDIOBJ oldBitmap = gdi::SelectObject(dc, bitmap);
    gdi::HGDIOBJ oldFont = gdi::SelectObject(dc, LabelFont());
    TextTarget() { gdi::SetBkMode(dc, gdi::TRANSPARENT); }
    ~TextTarget()
    {
        // Both old objects are selected back before the bitmap and context go. The font stays,
        // since LabelFont() shares it.
        gdi::SelectObject(dc, oldFont);
        gdi::SelectObject(dc, oldBitmap);
        gdi::DeleteObject(bitmap);
        gdi::DeleteDC(dc);
    }
};

void BM_DrawTextLabel(benchmark::State& state)
{
    TextTarget t;
    RECT box{0, 0, 128, 20};
    for (auto _ : state) {
        // DrawText gets a fresh copy, so every iteration starts from the same box.
        RECT r = box;
        benchmark::DoNotOptimize(
            gdi::DrawText(t.dc, u"Resonance 0.71", &r, gdi::DT_CENTER | gdi::DT_SINGLELINE | gdi::DT_VCENTER));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DrawTextLabel);

void BM_TextExtent(benchmark::State& state)
{
    TextTarget t;
    for (auto _ : state) {
        SIZE size;
        // Measures the same text as the benchmark above without drawing it.
        benchmark::DoNotOptimize(gdi::GetTextExtentPoint32(t.dc, u"Resonance 0.71", &size));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TextExtent);

}  // namespace
