/*
 * Gives pens, brushes, fonts, bitmaps, regions and palettes one shared scheme of ownership. A
 * Create call makes a handle through vn::gdi and hands it to Attach, which deletes the handle held
 * before, and the destructor deletes the last one. FromHandle takes another path: Temporary looks
 * for a wrapper under the handle and the wrapper's type, and makes and stores one if there is
 * none. Calling DeleteObject or a successful Create on such a temporary still deletes the handle,
 * since nothing in the object marks it as borrowed.
 */
#pragma once
// The class library's wrappers of drawing objects: each owns its handle and
// deletes it with itself unless detached. FromHandle gives a wrapper that
// does not own the handle and lives until DeleteTempMap (the window layer
// calls it after each idle turn). GUI thread only.

#include <memory>
#include <string_view>

#include "platform/gdi/GdiRecords.h"
#include "platform/gdi/Objects.h"

// Enough for the pointer parameters below. CDC.h includes this header, so including it here would
// make a cycle.
class CDC;

class CGdiObject {
public:
    CGdiObject() = default;
    // Virtual because the temporary map holds wrappers of each kind as CGdiObject pointers.
    virtual ~CGdiObject() { DeleteObject(); }
    // A copy would delete the same handle a second time.
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;

    // Null while nothing is held. Writing it directly skips the deletion that Attach does, so the
    // old handle would leak.
    vn::gdi::HGDIOBJ m_hObject = nullptr;

    operator vn::gdi::HGDIOBJ() const noexcept { return m_hObject; }
    vn::gdi::HGDIOBJ GetSafeHandle() const noexcept { return m_hObject; }
    bool Attach(vn::gdi::HGDIOBJ object) noexcept;
    // Empties the wrapper without deleting; the caller then has to delete the handle.
    vn::gdi::HGDIOBJ Detach() noexcept;
    bool DeleteObject() noexcept;
    int GetObject(int size, void* buffer) const noexcept { return vn::gdi::GetObject(m_hObject, size, buffer); }
    bool CreateStockObject(int id) noexcept;

    // A wrapper that does not own the handle (null for a null handle).
    static CGdiObject* FromHandle(vn::gdi::HGDIOBJ object) { return Temporary<CGdiObject>(object); }
    // Ends the wrappers FromHandle made.
    static void DeleteTempMap();

protected:
    // T must derive from CGdiObject and have a default constructor. The type is part of the key,
    // so one handle can have a CPen wrapper and a CGdiObject wrapper at the same time.
    template <class T>
    static T* Temporary(vn::gdi::HGDIOBJ object)
    {
        if (!object) return nullptr;
        // The downcast holds because the tag matched, which means the stored object was made as a
        // T.
        if (CGdiObject* found = FindTemporary(object, &TypeTag<T>)) return static_cast<T*>(found);
        auto wrapper = std::make_unique<T>();
        wrapper->m_hObject = object;
        // Taken before the move, which leaves wrapper empty.
        T* raw = wrapper.get();
        KeepTemporary(object, &TypeTag<T>, std::move(wrapper));
        return raw;
    }

private:
    // Only the address matters: each T gets a variable of its own, so its address identifies the
    // type without run-time type information. The value is not read.
    template <class T>
    static inline const char TypeTag = 0;
    static CGdiObject* FindTemporary(vn::gdi::HGDIOBJ object, const void* type);
    static void KeepTemporary(vn::gdi::HGDIOBJ object, const void* type, std::unique_ptr<CGdiObject> wrapper);
};

class CPen : public CGdiObject {
public:
    CPen() = default;
    // A constructor cannot answer failure, so a pen that could not be made shows as a null
    // GetSafeHandle.
    CPen(int style, int width, vn::gdi::COLORREF color) { CreatePen(style, width, color); }
    // The new pen is made before Attach deletes the old one, so if creation gives null the old pen
    // is kept and the answer is false. The other Create calls follow the same order.
    bool CreatePen(int style, int width, vn::gdi::COLORREF color) noexcept
    {
        return Attach(vn::gdi::CreatePen(style, width, color));
    }
    bool CreatePenIndirect(const vn::gdi::LOGPEN* log) noexcept { return Attach(vn::gdi::CreatePenIndirect(log)); }
    // The cast is unchecked. Attach is inherited and takes a handle of any kind, so it is up to
    // the caller to attach only pens here.
    operator vn::gdi::HPEN() const noexcept { return static_cast<vn::gdi::HPEN>(m_hObject); }
    // Hides the base version, so the answer is a CPen and is stored apart from the plain
    // CGdiObject wrapper of the same handle.
    static CPen* FromHandle(vn::gdi::HPEN handle) { return Temporary<CPen>(handle); }
};

class CBrush : public CGdiObject {
public:
    CBrush() = default;
    // Explicit, so that a colour passed where a brush is expected does not silently create one.
    explicit CBrush(vn::gdi::COLORREF color) { CreateSolidBrush(color); }
    bool CreateSolidBrush(vn::gdi::COLORREF color) noexcept { return Attach(vn::gdi::CreateSolidBrush(color)); }
    bool CreateBrushIndirect(const vn::gdi::LOGBRUSH* log) noexcept
    {
        return Attach(vn::gdi::CreateBrushIndirect(log));
    }
    // A solid brush of a system colour (a brush of its own, unlike
    // GetSysColorBrush).
    bool CreateSysColorBrush(int index) noexcept;
    operator vn::gdi::HBRUSH() const noexcept { return static_cast<vn::gdi::HBRUSH>(m_hObject); }
    static CBrush* FromHandle(vn::gdi::HBRUSH handle) { return Temporary<CBrush>(handle); }
};

class CFont : public CGdiObject {
public:
    bool CreateFontIndirect(const vn::gdi::LOGFONTW* log) noexcept { return Attach(vn::gdi::CreateFontIndirect(log)); }
    bool CreateFont(int height, int width, int escapement, int orientation, int weight, vn::gdi::BYTE italic,
                    vn::gdi::BYTE underline, vn::gdi::BYTE strikeOut, vn::gdi::BYTE charSet, vn::gdi::BYTE outPrecision,
                    vn::gdi::BYTE clipPrecision, vn::gdi::BYTE quality, vn::gdi::BYTE pitchAndFamily,
                    std::u16string_view face) noexcept
    {
        return Attach(vn::gdi::CreateFont(height, width, escapement, orientation, weight, italic, underline, strikeOut,
                                          charSet, outPrecision, clipPrecision, quality, pitchAndFamily, face));
    }
    // pointSize in tenths of a point at 96 dots per inch.
    bool CreatePointFont(int pointSize, std::u16string_view face, CDC* dc = nullptr) noexcept;
    // log must have room for a whole LOGFONTW, since that size is what GetObject is told. The
    // answer is GetObject's own.
    int GetLogFont(vn::gdi::LOGFONTW* log) const noexcept
    {
        return GetObject(static_cast<int>(sizeof(vn::gdi::LOGFONTW)), log);
    }
    operator vn::gdi::HFONT() const noexcept { return static_cast<vn::gdi::HFONT>(m_hObject); }
    static CFont* FromHandle(vn::gdi::HFONT handle) { return Temporary<CFont>(handle); }
};

class CBitmap : public CGdiObject {
public:
    bool CreateBitmap(int width, int height, unsigned planes, unsigned bitsPerPixel, const void* bits) noexcept
    {
        return Attach(vn::gdi::CreateBitmap(width, height, planes, bitsPerPixel, bits));
    }
    // Fails when dc is null, and the bitmap already held is then kept.
    bool CreateCompatibleBitmap(CDC* dc, int width, int height) noexcept;
    int GetBitmap(vn::gdi::BITMAP* info) const noexcept
    {
        return GetObject(static_cast<int>(sizeof(vn::gdi::BITMAP)), info);
    }
    operator vn::gdi::HBITMAP() const noexcept { return static_cast<vn::gdi::HBITMAP>(m_hObject); }
    static CBitmap* FromHandle(vn::gdi::HBITMAP handle) { return Temporary<CBitmap>(handle); }
};

class CRgn : public CGdiObject {
public:
    bool CreateRectRgn(int l, int t, int r, int b) noexcept { return Attach(vn::gdi::CreateRectRgn(l, t, r, b)); }
    bool CreateRectRgnIndirect(const vn::gdi::RECT* r) noexcept { return Attach(vn::gdi::CreateRectRgnIndirect(r)); }
    // The result goes into this region's existing handle, so one must have been made first, for
    // instance by CreateRectRgn. A null a or b is passed on as a null handle.
    int CombineRgn(const CRgn* a, const CRgn* b, int mode) noexcept
    {
        return vn::gdi::CombineRgn(*this, a ? static_cast<vn::gdi::HRGN>(*a) : nullptr,
                                   b ? static_cast<vn::gdi::HRGN>(*b) : nullptr, mode);
    }
    // Changes the region in place and keeps its handle, whereas CreateRectRgn replaces the handle
    // and deletes the old one.
    void SetRectRgn(int l, int t, int r, int b) noexcept { vn::gdi::SetRectRgn(*this, l, t, r, b); }
    int OffsetRgn(int dx, int dy) noexcept { return vn::gdi::OffsetRgn(*this, dx, dy); }
    int GetRgnBox(vn::gdi::RECT* box) const noexcept { return vn::gdi::GetRgnBox(*this, box); }
    bool PtInRegion(int x, int y) const noexcept { return vn::gdi::PtInRegion(*this, x, y); }
    bool RectInRegion(const vn::gdi::RECT* r) const noexcept { return vn::gdi::RectInRegion(*this, r); }
    operator vn::gdi::HRGN() const noexcept { return static_cast<vn::gdi::HRGN>(m_hObject); }
    static CRgn* FromHandle(vn::gdi::HRGN handle) { return Temporary<CRgn>(handle); }
};

class CPalette : public CGdiObject {
public:
    // Unlike CreateCompatibleBitmap, this accepts a null dc and passes a null context on.
    bool CreateHalftonePalette(CDC* dc) noexcept;
    operator vn::gdi::HPALETTE() const noexcept { return static_cast<vn::gdi::HPALETTE>(m_hObject); }
    // CDC::SelectPalette uses this to wrap the palette it displaced, so that answer too ends with
    // DeleteTempMap.
    static CPalette* FromHandle(vn::gdi::HPALETTE handle) { return Temporary<CPalette>(handle); }
};
