// A current-entry library with one module type, "SDK Face", whose panel
// part draws its face through the SDK's drawing calls and takes the mouse:
// a press takes the capture and moves a marker, drags while it holds the
// capture move it further, the release lets go. It notes what reaches it
// (FixtureLog.h).
#include "tests/plugins/sdk/FixtureLog.h"
#include "vn_sdk/GdiCalls.h"
#include "vn_sdk/ModuleLibrary.h"
#include "vn_sdk/VNGUI_base.h"
#include "vn_sdk/VNModule_base.h"

using namespace vn::sdk;

namespace {

// The face: a navy ground (painted wider than the element, so only the
// host's clip keeps it inside), a yellow frame, a white diagonal and a red
// marker square where the mouse was last pressed or dragged.
constexpr gdi::COLORREF kGround = gdi::RGB(20, 30, 90);
constexpr gdi::COLORREF kFrame = gdi::RGB(250, 210, 20);
constexpr gdi::COLORREF kLine = gdi::RGB(255, 255, 255);
constexpr gdi::COLORREF kMarker = gdi::RGB(220, 30, 30);
constexpr int kMarkerSide = 10;
constexpr int kOverdraw = 30;
constexpr int kDefaultSide = 100;

class Silent : public VNModule_base {
public:
    using VNModule_base::VNModule_base;
    bool GetPinProperties(int32_t index, VNPinProperties* p) override
    {
        if (index > 0) return false;
        p->variable = &out_;
        p->direction = DR_OUT;
        p->datatype = DT_FSAMPLE;
        p->name = "Out";
        return true;
    }

private:
    float* out_ = nullptr;
};

class FacePanel : public VNGUI_base {
public:
    using VNGUI_base::VNGUI_base;
    void Open(bool) override { CallHost(GUIHOST_SET_DEFAULT_SIZE, kDefaultSide, kDefaultSide); }
    void Paint(intptr_t device_context, VNGuiContext* context) override
    {
        using namespace gdi;
        const HDC dc = DeviceContextOf(device_context);
        const int w = context ? context->width : 0;
        const int h = context ? context->height : 0;
        const HBRUSH ground = CreateSolidBrush(kGround);
        const RECT all{-kOverdraw, -kOverdraw, w + kOverdraw, h + kOverdraw};
        FillRect(dc, &all, ground);
        DeleteObject(ground);
        const HBRUSH frame = CreateSolidBrush(kFrame);
        const RECT edge{0, 0, w, h};
        FrameRect(dc, &edge, frame);
        DeleteObject(frame);
        const HPEN pen = CreatePen(PS_SOLID, 1, kLine);
        const HPEN old = SelectObject(dc, pen);
        MoveToEx(dc, 1, 1, nullptr);
        LineTo(dc, w - 1, h - 1);
        SelectObject(dc, old);
        DeleteObject(pen);
        const HBRUSH marker = CreateSolidBrush(kMarker);
        const RECT square{x_, y_, x_ + kMarkerSide, y_ + kMarkerSide};
        FillRect(dc, &square, marker);
        DeleteObject(marker);
        fixture::Note("paint %dx%d", w, h);
    }
    void LButtonDown(VNGuiContext* context, int32_t flags, VNPoint point) override
    {
        SetCapture(context);
        MoveMarker(point);
        fixture::Note("down %d,%d flags %d captured %d", point.x, point.y, flags, GetCapture(context) ? 1 : 0);
    }
    void MouseMove(VNGuiContext* context, int32_t, VNPoint point) override
    {
        if (!GetCapture(context)) return;
        MoveMarker(point);
        fixture::Note("drag %d,%d", point.x, point.y);
    }
    void LButtonUp(VNGuiContext* context, int32_t, VNPoint point) override
    {
        ReleaseCapture(context);
        fixture::Note("up %d,%d captured %d", point.x, point.y, GetCapture(context) ? 1 : 0);
    }
    void OnWindowOpen(VNGuiContext* context) override
    {
        fixture::Note("window open %dx%d", context ? context->width : -1, context ? context->height : -1);
    }
    void OnWindowClose(VNGuiContext*) override { fixture::Note("window close"); }

private:
    void MoveMarker(VNPoint point)
    {
        x_ = point.x;
        y_ = point.y;
        CallHost(GUIHOST_REPAINT);
    }

    int x_ = 0;
    int y_ = 0;
};

const ModuleType kTypes[] = {{
    .name = "SDK Face",
    .unique_id = "SDK Face",
    .about = "Draws its own face",
    .make_processing = &MakeProcessingPart<Silent>,
    .make_gui = &MakeGuiPart<FacePanel>,
}};

}  // namespace

VN_SDK_MODULE_EXPORTS(kTypes)
VN_FIXTURE_LOG_EXPORTS
