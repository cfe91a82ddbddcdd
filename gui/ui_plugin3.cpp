/*
 * Joins a panel's paint object to a plugin instance's GUI. Calls from the panel run the
 * CPaintObject behaviour where there is one and are then forwarded to the MpGuiHost functions; the
 * On... hooks at the end carry the instance's requests back to the panel. The mouse capture is
 * shared with the other visuals through CaptureVisual.
 */
#include "gui/ui_plugin3.h"

#include "document/hasOwnerDrawn.h"
#include "gui/ContextMenuBuilder.h"
#include "gui/GuiState.h"
#include "gui/OwnerDrawnServices.h"

namespace {

// The instance's entries sort after the panel's own.
constexpr int kMpMenuOrder = 100;

}  // namespace

ui_plugin3::ui_plugin3(Module_Info3* type) : MpGuiHost(type)
{
    SetFlag(VOF_SIZABLE_X | VOF_FILL_X | VOF_SIZABLE_Y | VOF_FILL_Y, true);
}

ui_plugin3::~ui_plugin3() = default;

MpGuiPart* ui_plugin3::Create(Module_Info3* type)
{
    return new ui_plugin3(type);
}

void ui_plugin3::OnNotify(Notifier* sender, int code, void* data)
{
    // A notification the host core has handled stops here and does not reach the painted default.
    if (OnModuleNotify(sender, code, data)) return;
    CPaintObject::OnNotify(sender, code, data);
}

void ui_plugin3::AddContextMenuItems(IContextMenuBuilder* builder, int x, int y)
{
    CPaintObject::AddContextMenuItems(builder, x, y);
    if (!builder) return;
    std::vector<MpMenuItem> items;
    AddGuiMenuItems(items);
    // Each entry is registered with this object as its target, and its command id is what
    // OnContextMenuCommand first offers to the instance.
    for (const MpMenuItem& item : items) builder->AddAutoItem(this, item.command, item.text, kMpMenuOrder, kMenuEntry);
}

void ui_plugin3::OnContextMenuCommand(int id, int x, int y)
{
    if (!OnGuiMenuCommand(id)) CPaintObject::OnContextMenuCommand(id, x, y);
}

void ui_plugin3::Open()
{
    CPaintObject::Open();
    OpenGui();
}

void ui_plugin3::Close()
{
    CPaintObject::Close();
    CloseGui();
}

void ui_plugin3::SetRect(const CRect& rect)
{
    CPaintObject::SetRect(rect);
    // MpRect is filled as top, bottom, left, right, while CRect takes left, top, right, bottom;
    // OnInvalidate makes the opposite conversion.
    ArrangeGui(vnmp::MpRect{rect.top, rect.bottom, rect.left, rect.right});
}

CSize ui_plugin3::Measure(int available_width, int available_height)
{
    const vnmp::MpSize size = MeasureGui(available_width, available_height);
    StoreMeasuredSize(CSize(size.width, size.height));
    return GetMeasuredSize();
}

void ui_plugin3::Draw(CDC& dc)
{
    const CRect r = GetRect();
    // The device context handle is lent for the duration of this paint call only.
    PaintClipped(dc, r.Width(), r.Height(), [&] { PaintGui(reinterpret_cast<intptr_t>(dc.GetSafeHdc())); });
}

void ui_plugin3::LButtonDown(unsigned flags, int x, int y)
{
    Activate();
    GuiLButtonDown(static_cast<int32_t>(flags), x, y);
}

void ui_plugin3::LButtonUp(unsigned flags, int x, int y)
{
    GuiLButtonUp(static_cast<int32_t>(flags), x, y);
}

void ui_plugin3::MouseMove(unsigned flags, int x, int y)
{
    GuiMouseMove(static_cast<int32_t>(flags), x, y);
}

bool ui_plugin3::HoldsCapture()
{
    return CaptureVisual == this;
}

void ui_plugin3::OnModuleSet(CUG*, CUG* module)
{
    SetUG(module);
}

void ui_plugin3::OnSetCapture()
{
    SetCapture();
}

void ui_plugin3::OnReleaseCapture()
{
    // Without this test, a late release from the instance could take the capture away from another
    // visual.
    if (HoldsCapture()) ReleaseCapture();
}

void ui_plugin3::OnInvalidate(const vnmp::MpRect* rect)
{
    // A null rectangle means the whole object.
    if (!rect) {
        Invalidate(false);
        return;
    }
    InvalidateRect(CRect(rect->left, rect->top, rect->right, rect->bottom));
}

void ui_plugin3::OnMapPoint(vnmp::MpPoint& point)
{
    const CPoint screen = LocalToScreen(point.x, point.y);
    point = vnmp::MpPoint{screen.x, screen.y};
}

int32_t ui_plugin3::OnGetFontInfo(const std::u16string& style, vnmp::MpFontInfo& info, intptr_t& font)
{
    return MpFontInfoOf(*this, style, info, font);
}

int32_t MpFontInfoOf(CVisualOb& visual, const std::u16string& style, vnmp::MpFontInfo& info, intptr_t& font)
{
    // The outputs are set before the lookup, so a failure still leaves defined values: font 0,
    // background colour -1 and the rest 0. ui_plugin3_hwnd answers its font requests through this
    // function too.
    info = vnmp::MpFontInfo{0, 0, -1, 0, 0};
    font = 0;
    OwnerDrawnFontStyle found;
    if (!GetOwnerDrawnServices().GetFontStyle(visual, CString(style), found)) return vnmp::MP_FAIL;
    info =
        vnmp::MpFontInfo{found.size, found.colour, found.background_colour, found.style_bits, found.character_height};
    font = found.font;
    return vnmp::MP_OK;
}
