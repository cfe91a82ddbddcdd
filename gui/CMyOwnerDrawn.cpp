/*
 * Carries the events of a child window or a painted object to the owner that draws it. The paint
 * and input handlers fetch the owner, call it if it is not null, and then run the default or
 * forwarding step where there is one. The owner pointer is dropped when the module announces its
 * end; after that the handlers still run their own steps. The shared base also keeps a list of
 * live objects, entered on construction and left on destruction.
 */
#include "gui/CMyOwnerDrawn.h"

#include <algorithm>

#include "document/CUG.h"
#include "document/NotificationCodes.h"
#include "document/hasOwnerDrawn.h"
#include "platform/gdi/Objects.h"
#include "platform/wnd/CPaintDC.h"
#include "platform/wnd/Cursors.h"
#include "platform/wnd/Windows.h"

namespace {

// Filling the cell both ways, menus to the parent.
constexpr std::uint32_t kOwnerDrawnFlags = VOF_FILL_X | VOF_FILL_Y | VOF_MENU_TO_PARENT;

std::vector<OwnerDrawnLink*>& LiveLinks()
{
    // Built at first use, so it exists before the first link is entered, whatever the order of
    // static initialisation. It holds plain pointers and owns nothing.
    static std::vector<OwnerDrawnLink*> links;
    return links;
}

void SetOwnerDrawnFlags(CVisualOb& object, bool resizable)
{
    object.SetFlag(kOwnerDrawnFlags, true);
    // When resizable is false the two size flags are left as they are, not cleared.
    if (resizable) object.SetFlag(VOF_SIZABLE_X | VOF_SIZABLE_Y, true);
}

}  // namespace

// ---------------------------------------------------------------- shared part

OwnerDrawnLink::OwnerDrawnLink(hasOwnerDrawn* owner, CVisualOb& self) : owner_(owner), self_(self)
{
    // The link is the last base of both classes, so the visual behind self_ is already built here.
    // It is also destroyed before that visual, so no entry outlives its object.
    LiveLinks().push_back(this);
}

OwnerDrawnLink::~OwnerDrawnLink()
{
    std::erase(LiveLinks(), this);
}

const std::vector<OwnerDrawnLink*>& OwnerDrawnLink::Live()
{
    return LiveLinks();
}

CSize OwnerDrawnLink::MeasureFor(int available_width, int available_height)
{
    // A default size of 100 x 50 with room for 300 x 20 gives 100 x 20. Without an owner the
    // result is 1 x 1 whatever the room.
    const CSize most = owner_ ? owner_->GetDefaultSize() : CSize(1, 1);
    // At least 1, because std::clamp needs an upper bound that is not below the lower one.
    const int width = std::max(most.cx, 1);
    const int height = std::max(most.cy, 1);
    return CSize(std::clamp(available_width, 1, width), std::clamp(available_height, 1, height));
}

void OwnerDrawnLink::ForgetOwnerWhenGone(Notifier* sender, int code, CUG* module)
{
    // The cast compares both pointers as the same base class.
    if (code == NOTIFY_GONE && module && sender == static_cast<Notifier*>(module)) owner_ = nullptr;
}

// ---------------------------------------------------------------- child window

CMyOwnerDrawn::CMyOwnerDrawn(hasOwnerDrawn* owner, CUG* module, bool resizable) : OwnerDrawnLink(owner, *this)
{
    SetUG(module);
    SetOwnerDrawnFlags(*this, resizable);
}

CMyOwnerDrawn::~CMyOwnerDrawn()
{
    SetUG(nullptr);
    // Close() is what tells the owner; here only a window that is still there is destroyed.
    if (m_hWnd) DestroyWindow();
}

void CMyOwnerDrawn::Open()
{
    if (!m_hWnd) {
        CWndOb* ancestor = FindWindowAncestor();
        CWnd* parent = ancestor ? ancestor->GetWnd() : nullptr;
        // Without a parent window nothing is opened and the owner is not told, so a later call can
        // try again.
        if (!parent || !parent->m_hWnd) return;
        const std::u16string cls =
            AfxRegisterWndClass(vn::wnd::CS_PARENTDC, vn::wnd::LoadCursor(nullptr, vn::wnd::IDC_ARROW),
                                static_cast<vn::gdi::HBRUSH>(vn::gdi::GetStockObject(vn::gdi::BLACK_BRUSH)));
        if (!Create(cls, u"", vn::wnd::WS_CHILD | vn::wnd::WS_VISIBLE | vn::wnd::WS_CLIPSIBLINGS, GetRectInWindow(),
                    parent, kControlId))
            return;
    }
    CVisualOb::Open();
    if (hasOwnerDrawn* owner = GetOwner()) owner->OnWindowCreated(this);
}

void CMyOwnerDrawn::Close()
{
    // The IsOpen() test keeps a close without a matching open from reaching the owner. The call
    // comes before the base close, while the window still exists.
    if (hasOwnerDrawn* owner = GetOwner(); owner && IsOpen()) owner->OnWindowDestroyed(this);
    CWndOb::Close();
}

CSize CMyOwnerDrawn::Measure(int available_width, int available_height)
{
    const CSize size = MeasureFor(available_width, available_height);
    StoreMeasuredSize(size);
    return size;
}

void CMyOwnerDrawn::OnNotify(Notifier* sender, int code, void* data)
{
    if (code == NOTIFY_REDRAW) {
        // Only marks the window; painting follows with a later paint message. The background is
        // not erased, so the owner draws over the old picture.
        if (m_hWnd) vn::wnd::InvalidateRect(m_hWnd, nullptr, false);
        return;
    }
    // Must come before the base handler, which may close this object: with the owner already null,
    // Close() makes no call into it.
    ForgetOwnerWhenGone(sender, code, GetUG());
    CWndOb::OnNotify(sender, code, data);
}

void CMyOwnerDrawn::OnPaint()
{
    // Made even without an owner, since it is what validates the window; otherwise Windows would
    // keep sending paint messages.
    CPaintDC dc(this);
    if (hasOwnerDrawn* owner = GetOwner()) owner->OnPaint(this, dc);
}

void CMyOwnerDrawn::OnLButtonDown(vn::wnd::UINT flags, CPoint point)
{
    if (hasOwnerDrawn* owner = GetOwner()) owner->OnLButtonDown(this, flags, point.x, point.y);
    DefaultLButtonDown(flags, point.x, point.y);
}

void CMyOwnerDrawn::OnLButtonUp(vn::wnd::UINT flags, CPoint point)
{
    if (hasOwnerDrawn* owner = GetOwner()) owner->OnLButtonUp(this, flags, point.x, point.y);
    DefaultLButtonUp(flags, point.x, point.y);
}

void CMyOwnerDrawn::OnMouseMove(vn::wnd::UINT flags, CPoint point)
{
    if (hasOwnerDrawn* owner = GetOwner()) owner->OnMouseMove(this, flags, point.x, point.y);
}

void CMyOwnerDrawn::OnKeyDown(vn::wnd::UINT key, vn::wnd::UINT repeat, vn::wnd::UINT flags)
{
    const int k = static_cast<int>(key), r = static_cast<int>(repeat), f = static_cast<int>(flags);
    // The key goes to the owner, then along the panel, then to the window's own handler. No result
    // is looked at, so no step can stop the next.
    if (hasOwnerDrawn* owner = GetOwner()) owner->OnKeyDown(this, k, r, f);
    ForwardKeyDown(k, r, f);
    CWnd::OnKeyDown(key, repeat, flags);
}

void CMyOwnerDrawn::OnKeyUp(vn::wnd::UINT key, vn::wnd::UINT repeat, vn::wnd::UINT flags)
{
    const int k = static_cast<int>(key), r = static_cast<int>(repeat), f = static_cast<int>(flags);
    if (hasOwnerDrawn* owner = GetOwner()) owner->OnKeyUp(this, k, r, f);
    ForwardKeyUp(k, r, f);
    CWnd::OnKeyUp(key, repeat, flags);
}

// ---------------------------------------------------------------- painted object

CMyOwnerDrawn2::CMyOwnerDrawn2(hasOwnerDrawn* owner, CUG* module, bool resizable)
    : CPaintObject(module), OwnerDrawnLink(owner, *this)
{
    // The module has already gone to the CPaintObject constructor, so there is no SetUG() call as
    // in the window kind.
    SetOwnerDrawnFlags(*this, resizable);
}

CMyOwnerDrawn2::~CMyOwnerDrawn2()
{
    SetUG(nullptr);
}

void CMyOwnerDrawn2::Open()
{
    CPaintObject::Open();
    // There is no window to make that could fail here, so the owner is told on each call.
    if (hasOwnerDrawn* owner = GetOwner()) owner->OnWindowCreated(this);
}

void CMyOwnerDrawn2::Close()
{
    // As in the window kind, only an open object reports its close.
    if (hasOwnerDrawn* owner = GetOwner(); owner && IsOpen()) owner->OnWindowDestroyed(this);
    CPaintObject::Close();
}

CSize CMyOwnerDrawn2::Measure(int available_width, int available_height)
{
    const CSize size = MeasureFor(available_width, available_height);
    StoreMeasuredSize(size);
    return size;
}

void CMyOwnerDrawn2::OnNotify(Notifier* sender, int code, void* data)
{
    if (code == NOTIFY_REDRAW) {
        Invalidate(false);
        return;
    }
    // Before the base handler, for the same reason as in the window kind.
    ForgetOwnerWhenGone(sender, code, GetUG());
    CPaintObject::OnNotify(sender, code, data);
}

void CMyOwnerDrawn2::Draw(CDC& dc)
{
    // The device context belongs to the caller; no CPaintDC is made, as the object has no window
    // of its own.
    if (hasOwnerDrawn* owner = GetOwner()) owner->OnPaint(this, dc);
}

void CMyOwnerDrawn2::LButtonDown(unsigned flags, int x, int y)
{
    if (hasOwnerDrawn* owner = GetOwner()) owner->OnLButtonDown(this, flags, x, y);
    DefaultLButtonDown(flags, x, y);
}

void CMyOwnerDrawn2::LButtonUp(unsigned flags, int x, int y)
{
    if (hasOwnerDrawn* owner = GetOwner()) owner->OnLButtonUp(this, flags, x, y);
    DefaultLButtonUp(flags, x, y);
}

void CMyOwnerDrawn2::MouseMove(unsigned flags, int x, int y)
{
    if (hasOwnerDrawn* owner = GetOwner()) owner->OnMouseMove(this, flags, x, y);
}

void CMyOwnerDrawn2::KeyDown(int key, int repeat, int flags)
{
    if (hasOwnerDrawn* owner = GetOwner()) owner->OnKeyDown(this, key, repeat, flags);
    // Forwarding is the last step here, with no native window handler to follow.
    ForwardKeyDown(key, repeat, flags);
}

void CMyOwnerDrawn2::KeyUp(int key, int repeat, int flags)
{
    if (hasOwnerDrawn* owner = GetOwner()) owner->OnKeyUp(this, key, repeat, flags);
    ForwardKeyUp(key, repeat, flags);
}
