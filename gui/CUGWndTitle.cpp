/*
 * Shows a module's caption as a label with a small icon at the right. The constructor registers
 * with the module, and from then on notifications drive it: OnNotify turns them into caption
 * colours or state bits, SetState requests a repaint, and Draw asks ShownIcon what to paint over
 * the label. Open feeds the current selection through the same handler, so a new caption starts
 * with the right colours. SmallIcon keeps the loaded icons in a table shared by the captions.
 */
#include "gui/CUGWndTitle.h"

#include <map>

#include "document/CUG.h"
#include "document/NotificationCodes.h"
#include "gui/ProgramImages.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/Icons.h"
#include "platform/gdi/SystemColors.h"
#include "platform/wnd/Resources.h"
#include "platform/wnd/SystemMetrics.h"

namespace {

// Icons at the small-icon size, loaded once and shared by every caption.
vn::gdi::HICON SmallIcon(int id)
{
    // The entry is made with null before loading, so an icon that fails to load stays null and is
    // not tried again.
    static std::map<int, vn::gdi::HICON> icons;
    auto [it, inserted] = icons.try_emplace(id, nullptr);
    if (inserted) {
        const int w = vn::wnd::GetSystemMetrics(vn::wnd::SM_CXSMICON);
        const int h = vn::wnd::GetSystemMetrics(vn::wnd::SM_CYSMICON);
        it->second = static_cast<vn::gdi::HICON>(
            vn::wnd::LoadImage(nullptr, static_cast<unsigned>(id), vn::wnd::IMAGE_ICON, w, h, 0));
    }
    return it->second;
}

}  // namespace

CUGWndTitle::CUGWndTitle(CUG* module) : CMyTextLabel(CString(), CRect(), false), module_(module)
{
    SetFlag(VOF_MENU_TO_PARENT | VOF_FILL_X, true);
    if (module_) module_->AddListener(this);
}

CUGWndTitle::~CUGWndTitle()
{
    // module_ is null by now if the module went first, so no dead notifier is called.
    if (module_) module_->RemoveListener(this);
}

void CUGWndTitle::SetState(std::uint32_t bit, bool on)
{
    state_ = on ? state_ | bit : state_ & ~bit;
    Invalidate(true);
}

void CUGWndTitle::SetIconState(bool on)
{
    SetState(kFirstState, on);
}

int CUGWndTitle::ShownIcon() const
{
    // The first state outranks the second: with both bits on (0x22) the disabled icon is returned.
    if (state_ & kFirstState) return static_cast<int>(kDisabledModuleIcon);
    if (state_ & kSecondState) return static_cast<int>(kSecondStateIcon);
    return icon_id_;
}

void CUGWndTitle::Open()
{
    CMyTextLabel::Open();
    const bool selected = module_ && module_->IsSelected();
    // The handler only tests data for null, so this serves as a mere "selected" marker.
    OnNotify(module_, NOTIFY_PICKED, selected ? this : nullptr);
}

CSize CUGWndTitle::Measure(int available_width, int available_height)
{
    CSize size = CMyTextLabel::Measure(available_width, available_height);
    size.cx = std::max(size.cx, static_cast<int>(kMinWidth));
    // Room for the icon is added after the minimum is applied: a 40 pixel label with a 16 pixel
    // icon reports 56.
    if (icon_id_ != 0 || (state_ & kFirstState)) size.cx += vn::wnd::GetSystemMetrics(vn::wnd::SM_CXSMICON);
    StoreMeasuredSize(size);
    return size;
}

void CUGWndTitle::OnNotify(Notifier* sender, int code, void* data)
{
    switch (code) {
    case NOTIFY_GONE:
        // Cleared before the base handler runs, so that the destructor no longer reaches for the
        // module.
        if (module_ && sender == static_cast<Notifier*>(module_)) module_ = nullptr;
        CMyTextLabel::OnNotify(sender, code, data);
        return;
    case NOTIFY_PICKED:
        if (GetViewMask() != kStructureView) return;
        if (data) {
            SetTextColor(vn::gdi::GetSysColor(vn::gdi::COLOR_CAPTIONTEXT));
            SetBkColor(vn::gdi::GetSysColor(vn::gdi::COLOR_ACTIVECAPTION));
        } else {
            SetTextColor(vn::gdi::GetSysColor(vn::gdi::COLOR_INACTIVECAPTIONTEXT));
            SetBkColor(vn::gdi::GetSysColor(vn::gdi::COLOR_INACTIVECAPTION));
        }
        return;
    case kNotifyFirstState:
        if (data) SetState(kFirstState, *static_cast<const std::uint8_t*>(data) != 0);
        return;
    case kNotifySecondState:
        if (data) SetState(kSecondState, *static_cast<const std::uint8_t*>(data) != 0);
        return;
    default:
        CMyTextLabel::OnNotify(sender, code, data);
        return;
    }
}

void CUGWndTitle::Draw(CDC& dc)
{
    CMyTextLabel::Draw(dc);
    const int id = ShownIcon();
    if (id == 0) return;
    vn::gdi::HICON icon = SmallIcon(id);
    if (!icon) return;
    const int w = vn::wnd::GetSystemMetrics(vn::wnd::SM_CXSMICON);
    const int h = vn::wnd::GetSystemMetrics(vn::wnd::SM_CYSMICON);
    // The right edge is the parent's, or the caption's own without a parent: at a width of 200, a
    // 16 pixel icon starts at x 184.
    CVisualOb* parent = GetParent();
    const int right = parent ? parent->GetClientRect().Width() : GetClientRect().Width();
    vn::gdi::DrawIconEx(dc.GetSafeHdc(), right - w, 0, icon, w, h, 0, nullptr, vn::gdi::DI_NORMAL);
}
