/*
 * Draws the fill level of the two queues between the interface and the audio side as bars, one in
 * each half of the object. Open registers the object as an idle client of the application, each
 * OnIdle call asks for a repaint, and Draw reads both queues anew through App. The destructor ends
 * the registration, so the application is not left with a pointer to a dead object.
 */
#include "controls/ui_que_monitor.h"

#include <cstdint>
#include <new>

#include "document/CVarnolaDocBase.h"
#include "document/DocumentApp.h"
#include "engine/interThreadQue.h"
#include "gui/VisualFlags.h"
#include "platform/gdi/CDC.h"
#include "registry/ModuleTypeFlags.h"

namespace {

// Bit 0x8000 carries no behaviour; the monitor sets it with the others.
constexpr std::uint32_t kMonitorFlags = VOF_PARENT_TOOLTIP | 0x8000u | VOF_TOOLTIP | VOF_PICK_REDRAW | VOF_CENTER_X;
constexpr vn::gdi::COLORREF kBackground = vn::gdi::RGB(0, 0, 0);
constexpr vn::gdi::COLORREF kOverflow = vn::gdi::RGB(255, 0, 0);
constexpr vn::gdi::COLORREF kFill = vn::gdi::RGB(0, 255, 255);

}  // namespace

ui_que_monitor::ui_que_monitor()
{
    SetFlag(kMonitorFlags, true);
}

ui_que_monitor::~ui_que_monitor()
{
    // Uses the application remembered at registration, not App(), so removal does not depend on
    // the document still being reachable.
    if (idle_app_) idle_app_->RemoveIdleClient(this);
}

GuiModuleDescription* ui_que_monitor::GetModuleInfo(GuiModuleDescription* out)
{
    out->id = "VN Que Monitor";
    out->menuPath = u"Special/Que Monitor";
    out->flags = MI_PANEL_GUI | MI_STRUCTURE_VIEW;
    return out;
}

CObject* ui_que_monitor::CreateInstance(Module_Info*)
{
    return new (std::nothrow) ui_que_monitor;
}

bool ui_que_monitor::GetPinInfo(int, PinDescription*)
{
    return false;
}

CString ui_que_monitor::GetToolTipText()
{
    return CString(u"cat");
}

DocumentApp* ui_que_monitor::App()
{
    CVarnolaDocBase* document = GetDocument();
    return document ? document->GetApp() : nullptr;
}

void ui_que_monitor::Open()
{
    // Registers once however often Open is called; if no application was found, the next Open
    // tries again.
    if (!idle_app_) {
        idle_app_ = App();
        if (idle_app_) idle_app_->AddIdleClient(this);
    }
    CPaintObject::Open();
}

CSize ui_que_monitor::Measure(int, int)
{
    const CSize size(kWidth, kHeight);
    StoreMeasuredSize(size);
    return size;
}

bool ui_que_monitor::OnIdle()
{
    // No erase is needed, because Draw fills the whole client area itself.
    Invalidate(false);
    return true;
}

// Heights are counted from 0, so r must start at the top of the client area, as the halves made in
// Draw do.
void ui_que_monitor::DrawQueue(CDC& dc, const CRect& r, const interThreadQue& queue)
{
    const int h = r.bottom - r.top;
    const int quarter = h >> 2;
    if (!queue.InFifoMode()) {
        CRect strip = r;
        // The top quarter is kept for the red strip, shown when the queue is not in FIFO mode. At
        // a height of 40 the quarter is 10 and the strip ends at 9.
        strip.bottom = quarter - 1;
        dc.FillSolidRect(&strip, kOverflow);
    }
    const int64_t free = queue.RingFreeSpace();
    const int64_t size = queue.RingSize();
    CRect bar = r;
    // The bar grows upwards as free space shrinks. At a height of 40, a half-free ring gives 10 +
    // 30 / 2 = 25, no free space gives 10, and a wholly free ring gives 40, which is no bar. The
    // product is formed in 64 bits so that a large ring cannot overflow it.
    bar.top = quarter + static_cast<int>(static_cast<int64_t>(h - quarter) * free / size);
    bar.bottom = h;
    dc.FillSolidRect(&bar, kFill);
}

void ui_que_monitor::Draw(CDC& dc)
{
    // Paired with RestoreDC at the end, so a return added in between would leave the context
    // changed for the caller.
    const int saved = dc.SaveDC();
    const CRect client = GetClientRect();
    dc.FillSolidRect(&client, kBackground);
    if (DocumentApp* app = App()) {
        if (const interThreadQue* to_audio = app->QueueToAudio()) {
            CRect left = client;
            // Both halves use the same division, so they meet without a gap: a width of 21 splits
            // into 0 to 10 and 10 to 21. A queue that is null leaves its half black.
            left.right = client.right / 2;
            DrawQueue(dc, left, *to_audio);
        }
        if (const interThreadQue* from_audio = app->QueueFromAudio()) {
            CRect right = client;
            right.left = client.right / 2;
            DrawQueue(dc, right, *from_audio);
        }
    }
    dc.RestoreDC(saved);
}
