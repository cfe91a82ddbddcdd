/*
 * Turns drawing calls on an object into the vn::gdi functions of the same names, with m_hDC put in
 * as the context. Colours, origins and selected objects therefore live in the context, not in the
 * CDC, and two wrappers of one handle see the same state. Arguments such as CDC, CBrush, CRgn and
 * CString are unwrapped to a handle or a text view on the way in, and the typed selections wrap
 * the displaced object on the way out. Attach, CreateCompatibleDC or FromHandle has to supply a
 * context before drawing; until then a null handle is passed.
 */
#pragma once
// The class library's device context: a thin owner of an HDC with the
// drawing calls as members. A CDC made by CreateCompatibleDC deletes its
// context with itself; one attached to a context it did not make (Attach,
// FromHandle) does not. The window layer's CPaintDC, CClientDC and
// CWindowDC derive from it. GUI thread only.

#include <string_view>

#include "platform/gdi/Blit.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/gdi/CRect.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/Icons.h"
#include "platform/gdi/Text.h"
#include "platform/text/CString.h"

// The vn::gdi:: prefix in the bodies is needed: inside the class the bare name finds the member,
// which hides the namespace function. A wrapper tests a pointer that it must dereference itself,
// while others, such as points in Polyline or r in InvertRect, are passed on untested.
class CDC {
public:
    CDC() = default;
    // Virtual, so that a derived context destroyed through a CDC pointer still runs its own
    // clean-up first.
    virtual ~CDC();
    // A copy would leave two objects that each delete the same context.
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    // Null while no context is held. Storing a handle here directly leaves m_ownsDC as it was, so
    // an owning CDC would leak its old context and later delete the new one; Attach and Detach
    // keep the two fields in step.
    vn::gdi::HDC m_hDC = nullptr;

    // Lets a CDC stand where vn::gdi takes an HDC. Ownership does not move, so the handle must not
    // be used after an owning CDC is gone.
    operator vn::gdi::HDC() const noexcept { return m_hDC; }
    vn::gdi::HDC GetSafeHdc() const noexcept { return m_hDC; }
    bool Attach(vn::gdi::HDC hdc) noexcept;
    vn::gdi::HDC Detach() noexcept;
    bool CreateCompatibleDC(CDC* reference) noexcept;
    bool DeleteDC() noexcept;
    static CDC* FromHandle(vn::gdi::HDC hdc);
    static void DeleteTempMap();

    // Selection answers wrappers of what was selected before (temporary,
    // see CGdiObject::FromHandle).
    CPen* SelectObject(CPen* pen);
    // The answer is never the caller's own CBrush object, even if that brush was the one selected
    // before: it is a temporary holding the same handle. Compare handles, not pointers.
    CBrush* SelectObject(CBrush* brush);
    CFont* SelectObject(CFont* font);
    CBitmap* SelectObject(CBitmap* bitmap);
    // Serves callers that hold only a base pointer. For a CPen, CBrush, CFont, CBitmap or CRgn
    // pointer the exact overload wins.
    CGdiObject* SelectObject(CGdiObject* object);
    // Sets the clip region and answers the result of SelectClipRgn, so no earlier region is handed
    // back to restore.
    int SelectObject(CRgn* region) noexcept;
    // Raw handles bypass the temporary map: nothing is allocated, and the answer stays usable
    // after CGdiObject::DeleteTempMap.
    vn::gdi::HGDIOBJ SelectObject(vn::gdi::HGDIOBJ object) noexcept { return vn::gdi::SelectObject(m_hDC, object); }
    CGdiObject* SelectStockObject(int id);
    CPalette* SelectPalette(CPalette* palette, bool forceBackground);
    // Acts on the palette now selected, so SelectPalette comes first.
    unsigned RealizePalette() noexcept { return vn::gdi::RealizePalette(m_hDC); }
    CPen* GetCurrentPen() const;
    CBrush* GetCurrentBrush() const;
    CFont* GetCurrentFont() const;
    CBitmap* GetCurrentBitmap() const;

    int SaveDC() noexcept { return vn::gdi::SaveDC(m_hDC); }
    // level is what SaveDC answered. Bracketing drawing with the pair also undoes the background
    // colour that FillSolidRect leaves behind.
    bool RestoreDC(int level) noexcept { return vn::gdi::RestoreDC(m_hDC, level); }

    vn::gdi::COLORREF SetTextColor(vn::gdi::COLORREF c) noexcept { return vn::gdi::SetTextColor(m_hDC, c); }
    vn::gdi::COLORREF GetTextColor() const noexcept { return vn::gdi::GetTextColor(m_hDC); }
    vn::gdi::COLORREF SetBkColor(vn::gdi::COLORREF c) noexcept { return vn::gdi::SetBkColor(m_hDC, c); }
    vn::gdi::COLORREF GetBkColor() const noexcept { return vn::gdi::GetBkColor(m_hDC); }
    int SetBkMode(int mode) noexcept { return vn::gdi::SetBkMode(m_hDC, mode); }
    int GetBkMode() const noexcept { return vn::gdi::GetBkMode(m_hDC); }
    unsigned SetTextAlign(unsigned align) noexcept { return vn::gdi::SetTextAlign(m_hDC, align); }
    unsigned GetTextAlign() const noexcept { return vn::gdi::GetTextAlign(m_hDC); }
    int SetROP2(int mode) noexcept { return vn::gdi::SetROP2(m_hDC, mode); }
    int GetROP2() const noexcept { return vn::gdi::GetROP2(m_hDC); }
    int SetPolyFillMode(int mode) noexcept { return vn::gdi::SetPolyFillMode(m_hDC, mode); }
    int SetStretchBltMode(int mode) noexcept { return vn::gdi::SetStretchBltMode(m_hDC, mode); }

    CPoint SetViewportOrg(int x, int y) noexcept;
    CPoint SetViewportOrg(vn::gdi::POINT p) noexcept { return SetViewportOrg(p.x, p.y); }
    // Moves the origin relative to where it stands: from (10, 5), offsets of 3 and -2 give (13,
    // 3), and the answer is the old (10, 5).
    CPoint OffsetViewportOrg(int dx, int dy) noexcept;
    CPoint GetViewportOrg() const noexcept;
    CPoint SetWindowOrg(int x, int y) noexcept;
    CPoint SetWindowOrg(vn::gdi::POINT p) noexcept { return SetWindowOrg(p.x, p.y); }
    CPoint GetWindowOrg() const noexcept;
    void LPtoDP(vn::gdi::POINT* points, int count = 1) const noexcept { vn::gdi::LPtoDP(m_hDC, points, count); }
    void DPtoLP(vn::gdi::POINT* points, int count = 1) const noexcept { vn::gdi::DPtoLP(m_hDC, points, count); }
    // Treats the rectangle as two points, left-top and right-bottom, so {10, 20, 40, 35} is
    // converted as (10, 20) and (40, 35). This depends on RECT laying out its four fields in that
    // order, with the same type as those of POINT.
    void LPtoDP(vn::gdi::RECT* r) const noexcept { LPtoDP(reinterpret_cast<vn::gdi::POINT*>(r), 2); }
    void DPtoLP(vn::gdi::RECT* r) const noexcept { DPtoLP(reinterpret_cast<vn::gdi::POINT*>(r), 2); }

    int GetClipBox(vn::gdi::RECT* box) const noexcept { return vn::gdi::GetClipBox(m_hDC, box); }
    // Makes the same call as SelectObject with a CRgn; a null region is passed on as a null
    // handle.
    int SelectClipRgn(CRgn* region) noexcept
    {
        return vn::gdi::SelectClipRgn(m_hDC, region ? static_cast<vn::gdi::HRGN>(*region) : nullptr);
    }
    int IntersectClipRect(int l, int t, int r, int b) noexcept { return vn::gdi::IntersectClipRect(m_hDC, l, t, r, b); }
    // A null rectangle answers ERROR and leaves the clipping as it was.
    int IntersectClipRect(const vn::gdi::RECT* r) noexcept
    {
        return r ? IntersectClipRect(r->left, r->top, r->right, r->bottom) : vn::gdi::ERROR;
    }
    int ExcludeClipRect(int l, int t, int r, int b) noexcept { return vn::gdi::ExcludeClipRect(m_hDC, l, t, r, b); }
    // Null is handled as in IntersectClipRect: ERROR, with nothing excluded.
    int ExcludeClipRect(const vn::gdi::RECT* r) noexcept
    {
        return r ? ExcludeClipRect(r->left, r->top, r->right, r->bottom) : vn::gdi::ERROR;
    }
    bool RectVisible(const vn::gdi::RECT* r) const noexcept { return vn::gdi::RectVisible(m_hDC, r); }
    bool PtVisible(int x, int y) const noexcept { return vn::gdi::PtVisible(m_hDC, x, y); }
    int GetDeviceCaps(int index) const noexcept { return vn::gdi::GetDeviceCaps(m_hDC, index); }

    CPoint MoveTo(int x, int y) noexcept;
    CPoint MoveTo(vn::gdi::POINT p) noexcept { return MoveTo(p.x, p.y); }
    // Starts at the current position, which MoveTo sets, and leaves it at (x, y), so successive
    // calls join into one path.
    bool LineTo(int x, int y) noexcept { return vn::gdi::LineTo(m_hDC, x, y); }
    bool LineTo(vn::gdi::POINT p) noexcept { return LineTo(p.x, p.y); }
    CPoint GetCurrentPosition() const noexcept;
    bool Polyline(const vn::gdi::POINT* points, int count) noexcept { return vn::gdi::Polyline(m_hDC, points, count); }
    bool Polygon(const vn::gdi::POINT* points, int count) noexcept { return vn::gdi::Polygon(m_hDC, points, count); }
    bool Rectangle(int l, int t, int r, int b) noexcept { return vn::gdi::Rectangle(m_hDC, l, t, r, b); }
    // The test for null comes first, so no edge is read and the answer is false.
    bool Rectangle(const vn::gdi::RECT* r) noexcept { return r && Rectangle(r->left, r->top, r->right, r->bottom); }
    bool Ellipse(int l, int t, int r, int b) noexcept { return vn::gdi::Ellipse(m_hDC, l, t, r, b); }
    bool Ellipse(const vn::gdi::RECT* r) noexcept { return r && Ellipse(r->left, r->top, r->right, r->bottom); }
    // Without a brush nothing is drawn, and the void result does not tell the caller.
    void FillRect(const vn::gdi::RECT* r, CBrush* brush) noexcept
    {
        if (brush) vn::gdi::FillRect(m_hDC, r, *brush);
    }
    void FrameRect(const vn::gdi::RECT* r, CBrush* brush) noexcept
    {
        if (brush) vn::gdi::FrameRect(m_hDC, r, *brush);
    }
    void InvertRect(const vn::gdi::RECT* r) noexcept { vn::gdi::InvertRect(m_hDC, r); }
    // Answers false if either wrapper is null, before either is unwrapped.
    bool FillRgn(CRgn* region, CBrush* brush) noexcept
    {
        return region && brush && vn::gdi::FillRgn(m_hDC, *region, *brush);
    }
    // As the class library: sets the background colour to `color` and
    // leaves it so.
    void FillSolidRect(const vn::gdi::RECT* r, vn::gdi::COLORREF color) noexcept;
    // The far edges are x + cx and y + cy, so a negative size gives reversed edges: x 40 with cx
    // -1 becomes left 40 and right 39. Draw3dRect relies on this to draw its right and bottom
    // lines inside the rectangle.
    void FillSolidRect(int x, int y, int cx, int cy, vn::gdi::COLORREF color) noexcept;
    void Draw3dRect(const vn::gdi::RECT* r, vn::gdi::COLORREF topLeft, vn::gdi::COLORREF bottomRight) noexcept;
    void Draw3dRect(int x, int y, int cx, int cy, vn::gdi::COLORREF topLeft, vn::gdi::COLORREF bottomRight) noexcept;
    // r is not const, so the call can change the caller's rectangle; pass a copy if the original
    // is still needed.
    bool DrawEdge(vn::gdi::RECT* r, unsigned edge, unsigned flags) noexcept
    {
        return vn::gdi::DrawEdge(m_hDC, r, edge, flags);
    }
    void DrawFocusRect(const vn::gdi::RECT* r) noexcept { vn::gdi::DrawFocusRect(m_hDC, r); }
    vn::gdi::COLORREF SetPixel(int x, int y, vn::gdi::COLORREF c) noexcept { return vn::gdi::SetPixel(m_hDC, x, y, c); }
    bool SetPixelV(int x, int y, vn::gdi::COLORREF c) noexcept { return vn::gdi::SetPixelV(m_hDC, x, y, c); }
    vn::gdi::COLORREF GetPixel(int x, int y) const noexcept { return vn::gdi::GetPixel(m_hDC, x, y); }
    bool DrawIcon(int x, int y, vn::gdi::HICON icon) noexcept { return vn::gdi::DrawIcon(m_hDC, x, y, icon); }

    // A null src becomes a null source context, which fits only raster operations that read no
    // source.
    bool BitBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, vn::gdi::DWORD rop) noexcept
    {
        return vn::gdi::BitBlt(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, sx, sy, rop);
    }
    // Source and destination sizes are separate: with nearest-pixel stretching, w 20 from sw 10
    // draws each source column twice.
    bool StretchBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, int sw, int sh, vn::gdi::DWORD rop) noexcept
    {
        return vn::gdi::StretchBlt(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, sx, sy, sw, sh, rop);
    }
    bool PatBlt(int x, int y, int w, int h, vn::gdi::DWORD rop) noexcept
    {
        return vn::gdi::PatBlt(m_hDC, x, y, w, h, rop);
    }
    bool AlphaBlend(int x, int y, int w, int h, CDC* src, int sx, int sy, int sw, int sh,
                    vn::gdi::BLENDFUNCTION blend) noexcept
    {
        return vn::gdi::AlphaBlend(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, sx, sy, sw, sh, blend);
    }
    bool TransparentBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, int sw, int sh,
                        unsigned transparent) noexcept
    {
        return vn::gdi::TransparentBlt(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, sx, sy, sw, sh, transparent);
    }

    bool TextOut(int x, int y, const CString& text) noexcept { return vn::gdi::TextOut(m_hDC, x, y, text.view()); }
    bool TextOut(int x, int y, std::u16string_view text) noexcept { return vn::gdi::TextOut(m_hDC, x, y, text); }
    // advances, when given, holds one step per character, so it needs as many entries as the text
    // has characters.
    bool ExtTextOut(int x, int y, unsigned options, const vn::gdi::RECT* r, const CString& text,
                    const int* advances = nullptr) noexcept
    {
        return vn::gdi::ExtTextOut(m_hDC, x, y, options, r, text.view(), advances);
    }
    // As with DrawEdge, r can be written as well as read.
    int DrawText(const CString& text, vn::gdi::RECT* r, unsigned format) noexcept
    {
        return vn::gdi::DrawText(m_hDC, text.view(), r, format);
    }
    int DrawText(std::u16string_view text, vn::gdi::RECT* r, unsigned format) noexcept
    {
        return vn::gdi::DrawText(m_hDC, text, r, format);
    }
    // Forwards to the overload below, so both answer a zero size if the measuring call writes
    // nothing.
    CSize GetTextExtent(const CString& text) const noexcept { return GetTextExtent(text.view()); }
    CSize GetTextExtent(std::u16string_view text) const noexcept;
    bool GetTextMetrics(vn::gdi::TEXTMETRICW* metrics) const noexcept
    {
        return vn::gdi::GetTextMetrics(m_hDC, metrics);
    }

protected:
    // Set by CreateCompatibleDC: the destructor deletes the context.
    bool m_ownsDC = false;
};
