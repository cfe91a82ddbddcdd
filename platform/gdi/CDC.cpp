/*
 * Carries out the CDC calls that need more than a plain forward: ownership of the context,
 * selection, origins and solid fills. A map keyed by handle keeps the wrappers FromHandle gives
 * out, and DeleteTempMap ends them all, so such a pointer must not be held past that call.
 * Selection passes the new handle to vn::gdi and wraps the displaced one through the CGdiObject
 * temporaries, which live in a map of their own. Ownership rests on m_ownsDC, which Attach and
 * Detach clear and CreateCompatibleDC sets.
 */
#include "platform/gdi/CDC.h"

#include <map>
#include <memory>
#include <utility>

#include "platform/gdi/SystemColors.h"

namespace {

std::map<vn::gdi::HDC, std::unique_ptr<CDC>>& TempMap()
{
    static std::map<vn::gdi::HDC, std::unique_ptr<CDC>> map;
    return map;
}

}  // namespace

CDC::~CDC()
{
    if (m_ownsDC && m_hDC) vn::gdi::DeleteDC(m_hDC);
}

// A null handle is refused before anything changes. Otherwise an owned context is deleted first,
// since overwriting m_hDC would leak it.
bool CDC::Attach(vn::gdi::HDC hdc) noexcept
{
    if (!hdc) return false;
    if (m_ownsDC && m_hDC) vn::gdi::DeleteDC(m_hDC);
    m_hDC = hdc;
    m_ownsDC = false;
    return true;
}

vn::gdi::HDC CDC::Detach() noexcept
{
    // With the flag cleared, deleting the context becomes the caller's duty.
    m_ownsDC = false;
    return std::exchange(m_hDC, nullptr);
}

bool CDC::CreateCompatibleDC(CDC* reference) noexcept
{
    // Made before Attach drops the old context, so a failure keeps the old one and reference may
    // be this very object.
    vn::gdi::HDC hdc = vn::gdi::CreateCompatibleDC(reference ? reference->m_hDC : nullptr);
    if (!hdc) return false;
    Attach(hdc);
    // Must follow Attach, which clears the flag.
    m_ownsDC = true;
    return true;
}

// Deletes the held context even if it was only attached. m_hDC is emptied first, so the destructor
// finds nothing left to delete.
bool CDC::DeleteDC() noexcept
{
    if (!m_hDC) return false;
    m_ownsDC = false;
    return vn::gdi::DeleteDC(std::exchange(m_hDC, nullptr));
}

CDC* CDC::FromHandle(vn::gdi::HDC hdc)
{
    if (!hdc) return nullptr;
    // A handle seen before gives the same wrapper again. CDC objects made elsewhere are not looked
    // up, so their handles get a second wrapper here.
    std::unique_ptr<CDC>& slot = TempMap()[hdc];
    if (!slot) {
        slot = std::make_unique<CDC>();
        slot->m_hDC = hdc;
    }
    return slot.get();
}

void CDC::DeleteTempMap()
{
    // Emptied wrappers have no context to delete when clear destroys them.
    for (auto& [hdc, dc] : TempMap()) dc->Detach();
    TempMap().clear();
}

// The answer lasts until CGdiObject::DeleteTempMap. Select it back before pen is destroyed,
// because CPen deletes its handle even while it is selected.
CPen* CDC::SelectObject(CPen* pen)
{
    if (!pen) return nullptr;
    return CPen::FromHandle(vn::gdi::SelectObject(m_hDC, static_cast<vn::gdi::HPEN>(*pen)));
}

CBrush* CDC::SelectObject(CBrush* brush)
{
    if (!brush) return nullptr;
    return CBrush::FromHandle(vn::gdi::SelectObject(m_hDC, static_cast<vn::gdi::HBRUSH>(*brush)));
}

CFont* CDC::SelectObject(CFont* font)
{
    if (!font) return nullptr;
    return CFont::FromHandle(vn::gdi::SelectObject(m_hDC, static_cast<vn::gdi::HFONT>(*font)));
}

CBitmap* CDC::SelectObject(CBitmap* bitmap)
{
    if (!bitmap) return nullptr;
    return CBitmap::FromHandle(vn::gdi::SelectObject(m_hDC, static_cast<vn::gdi::HBITMAP>(*bitmap)));
}

CGdiObject* CDC::SelectObject(CGdiObject* object)
{
    if (!object) return nullptr;
    return CGdiObject::FromHandle(vn::gdi::SelectObject(m_hDC, object->m_hObject));
}

int CDC::SelectObject(CRgn* region) noexcept
{
    return vn::gdi::SelectClipRgn(m_hDC, region ? static_cast<vn::gdi::HRGN>(*region) : nullptr);
}

CGdiObject* CDC::SelectStockObject(int id)
{
    vn::gdi::HGDIOBJ object = vn::gdi::GetStockObject(id);
    // The wrapper is a plain CGdiObject whatever the object's kind, so it must not be cast to CPen
    // or CBrush.
    return object ? CGdiObject::FromHandle(vn::gdi::SelectObject(m_hDC, object)) : nullptr;
}

CPalette* CDC::SelectPalette(CPalette* palette, bool forceBackground)
{
    if (!palette) return nullptr;
    return CPalette::FromHandle(vn::gdi::SelectPalette(m_hDC, *palette, forceBackground));
}

CPen* CDC::GetCurrentPen() const
{
    return CPen::FromHandle(static_cast<vn::gdi::HPEN>(vn::gdi::GetCurrentObject(m_hDC, vn::gdi::OBJ_PEN)));
}
CBrush* CDC::GetCurrentBrush() const
{
    return CBrush::FromHandle(static_cast<vn::gdi::HBRUSH>(vn::gdi::GetCurrentObject(m_hDC, vn::gdi::OBJ_BRUSH)));
}
CFont* CDC::GetCurrentFont() const
{
    return CFont::FromHandle(static_cast<vn::gdi::HFONT>(vn::gdi::GetCurrentObject(m_hDC, vn::gdi::OBJ_FONT)));
}
CBitmap* CDC::GetCurrentBitmap() const
{
    return CBitmap::FromHandle(static_cast<vn::gdi::HBITMAP>(vn::gdi::GetCurrentObject(m_hDC, vn::gdi::OBJ_BITMAP)));
}

CPoint CDC::SetViewportOrg(int x, int y) noexcept
{
    vn::gdi::POINT old{};
    vn::gdi::SetViewportOrgEx(m_hDC, x, y, &old);
    return old;
}

CPoint CDC::OffsetViewportOrg(int dx, int dy) noexcept
{
    vn::gdi::POINT old{};
    vn::gdi::OffsetViewportOrgEx(m_hDC, dx, dy, &old);
    return old;
}

CPoint CDC::GetViewportOrg() const noexcept
{
    vn::gdi::POINT p{};
    vn::gdi::GetViewportOrgEx(m_hDC, &p);
    return p;
}

CPoint CDC::SetWindowOrg(int x, int y) noexcept
{
    vn::gdi::POINT old{};
    vn::gdi::SetWindowOrgEx(m_hDC, x, y, &old);
    return old;
}

CPoint CDC::GetWindowOrg() const noexcept
{
    vn::gdi::POINT p{};
    vn::gdi::GetWindowOrgEx(m_hDC, &p);
    return p;
}

CPoint CDC::MoveTo(int x, int y) noexcept
{
    vn::gdi::POINT old{};
    vn::gdi::MoveToEx(m_hDC, x, y, &old);
    return old;
}

CPoint CDC::GetCurrentPosition() const noexcept
{
    vn::gdi::POINT p{};
    vn::gdi::GetCurrentPositionEx(m_hDC, &p);
    return p;
}

void CDC::FillSolidRect(const vn::gdi::RECT* r, vn::gdi::COLORREF color) noexcept
{
    if (!r) return;
    // ETO_OPAQUE fills r with the background colour, so the colour has to be set first.
    vn::gdi::SetBkColor(m_hDC, color);
    vn::gdi::ExtTextOut(m_hDC, 0, 0, vn::gdi::ETO_OPAQUE, r, u"", nullptr);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, vn::gdi::COLORREF color) noexcept
{
    vn::gdi::RECT r{x, y, x + cx, y + cy};
    FillSolidRect(&r, color);
}

void CDC::Draw3dRect(const vn::gdi::RECT* r, vn::gdi::COLORREF topLeft, vn::gdi::COLORREF bottomRight) noexcept
{
    if (r) Draw3dRect(r->left, r->top, r->right - r->left, r->bottom - r->top, topLeft, bottomRight);
}

// For x 10, y 20, cx 30, cy 15 the topLeft lines cover columns 10 to 38 of row 20 and rows 20 to
// 33 of column 10. The bottomRight lines take all of column 39 and row 34, including the two
// shared corners.
void CDC::Draw3dRect(int x, int y, int cx, int cy, vn::gdi::COLORREF topLeft, vn::gdi::COLORREF bottomRight) noexcept
{
    FillSolidRect(x, y, cx - 1, 1, topLeft);
    FillSolidRect(x, y, 1, cy - 1, topLeft);
    FillSolidRect(x + cx, y, -1, cy, bottomRight);
    FillSolidRect(x, y + cy, cx, -1, bottomRight);
}

CSize CDC::GetTextExtent(std::u16string_view text) const noexcept
{
    vn::gdi::SIZE size{};
    vn::gdi::GetTextExtentPoint32(m_hDC, text, &size);
    return size;
}
