/*
 * Creates, describes, combines and deletes pens, brushes, fonts, bitmaps, regions and palettes,
 * all reached through handles. A create call fills a shared object and registers it in one common
 * table; later calls look the handle up again and check the object's kind before using it as a
 * concrete type. Stock objects sit in the same table but are also held by function statics, are
 * made on first use and survive deletion. Device contexts have a table of their own. The create
 * calls that allocate turn exceptions into a null handle, since an exception leaving a noexcept
 * function would end the process.
 */
#include "platform/gdi/Objects.h"

#include <cstring>

#include "platform/gdi/GdiObjects.h"

namespace vn::gdi {
using namespace detail;

namespace detail {

// Shared by every kind of object, so a handle alone does not tell the type; the kind field does.
// Being a function static, the table is ready whenever the first object is registered, even during
// static initialisation.
HandleTable<GdiObject>& Objects()
{
    static HandleTable<GdiObject> table;
    return table;
}

HandleTable<DeviceContext>& Contexts()
{
    static HandleTable<DeviceContext> table;
    return table;
}

namespace {

// Marks the object as stock before it is registered, so no handle to it exists while DeleteObject
// would still remove it. Registration also gives it the handle that GetStockObject reads.
template <class T>
std::shared_ptr<T> MakeStock(std::shared_ptr<T> object)
{
    object->stock = true;
    Register<HGDIOBJ>(object);
    return object;
}

std::shared_ptr<PenObject> MakeStockPen(int style, COLORREF color)
{
    auto pen = std::make_shared<PenObject>();
    pen->style = style;
    pen->color = color;
    // Both forms are kept: color is what GetObject reports, pixel is the same colour converted for
    // writing to surfaces.
    pen->pixel = ColorToPixel(color);
    return MakeStock(pen);
}

std::shared_ptr<BrushObject> MakeStockBrush(UINT style, COLORREF color)
{
    auto brush = std::make_shared<BrushObject>();
    brush->style = style;
    brush->color = color;
    brush->pixel = ColorToPixel(color);
    return MakeStock(brush);
}

std::shared_ptr<FontObject> MakeStockFont(const char16_t* face, int height, LONG weight)
{
    auto font = std::make_shared<FontObject>();
    font->log.lfHeight = height;
    font->log.lfWeight = weight;
    std::u16string_view name(face);
    // Stops one short of the array, so the last element is left untouched as room for the
    // terminator.
    for (std::size_t i = 0; i < name.size() && i + 1 < font->log.lfFaceName.size(); ++i)
        font->log.lfFaceName[i] = name[i];
    return MakeStock(font);
}

}  // namespace

// The first call makes all three pens, whichever one was asked for. An id that is not listed gets
// the black pen.
std::shared_ptr<PenObject> StockPen(int id)
{
    static const std::shared_ptr<PenObject> white = MakeStockPen(PS_SOLID, RGB(255, 255, 255));
    static const std::shared_ptr<PenObject> black = MakeStockPen(PS_SOLID, RGB(0, 0, 0));
    static const std::shared_ptr<PenObject> none = MakeStockPen(PS_NULL, 0);
    switch (id) {
    case WHITE_PEN:
        return white;
    case NULL_PEN:
        return none;
    default:
        return black;
    }
}

// Works like StockPen, with white as the answer for an id that is not listed.
std::shared_ptr<BrushObject> StockBrush(int id)
{
    static const std::shared_ptr<BrushObject> white = MakeStockBrush(BS_SOLID, RGB(255, 255, 255));
    static const std::shared_ptr<BrushObject> ltgray = MakeStockBrush(BS_SOLID, RGB(192, 192, 192));
    static const std::shared_ptr<BrushObject> gray = MakeStockBrush(BS_SOLID, RGB(128, 128, 128));
    static const std::shared_ptr<BrushObject> dkgray = MakeStockBrush(BS_SOLID, RGB(64, 64, 64));
    static const std::shared_ptr<BrushObject> black = MakeStockBrush(BS_SOLID, RGB(0, 0, 0));
    static const std::shared_ptr<BrushObject> none = MakeStockBrush(BS_NULL, 0);
    switch (id) {
    case LTGRAY_BRUSH:
        return ltgray;
    case GRAY_BRUSH:
        return gray;
    case DKGRAY_BRUSH:
        return dkgray;
    case BLACK_BRUSH:
        return black;
    case NULL_BRUSH:
        return none;
    default:
        return white;
    }
}

std::shared_ptr<FontObject> StockFont(int id)
{
    // The system faces are named by the platform's own names; the font
    // layer maps them to installed families.
    static const std::shared_ptr<FontObject> system = MakeStockFont(u"System", 16, FW_BOLD);
    // By the platform's convention a negative height measures the character height and a positive
    // one the cell height, so -11 and the 16 above are not on the same scale.
    static const std::shared_ptr<FontObject> gui = MakeStockFont(u"MS Shell Dlg", -11, FW_NORMAL);
    static const std::shared_ptr<FontObject> fixed = MakeStockFont(u"Courier New", -13, FW_NORMAL);
    switch (id) {
    case DEFAULT_GUI_FONT:
    case ANSI_VAR_FONT:
        return gui;
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case SYSTEM_FIXED_FONT:
        return fixed;
    default:
        return system;
    }
}

// Twenty default-valued entries; the count is what GetObject reports for this palette.
std::shared_ptr<PaletteObject> StockPalette()
{
    static const std::shared_ptr<PaletteObject> palette = [] {
        auto p = std::make_shared<PaletteObject>();
        p->entries.resize(20);
        return MakeStock(p);
    }();
    return palette;
}

// A single monochrome pixel, with no DIB section flag, so GetObject reports one bit per pixel and
// no bits pointer.
std::shared_ptr<BitmapObject> StockBitmap()
{
    static const std::shared_ptr<BitmapObject> bitmap = [] {
        auto b = std::make_shared<BitmapObject>();
        b->surface = Surface(1, 1, PixelFormat::Rgb32, false, true);
        return MakeStock(b);
    }();
    return bitmap;
}

}  // namespace detail

// Answers shared handles, the same one each time for a given id. An unknown id gives null here,
// whereas the helpers behind it fall back to a default, so the id is checked in this switch first.
HGDIOBJ GetStockObject(int id) noexcept
{
    switch (id) {
    case WHITE_BRUSH:
    case LTGRAY_BRUSH:
    case GRAY_BRUSH:
    case DKGRAY_BRUSH:
    case BLACK_BRUSH:
    case NULL_BRUSH:
    case DC_BRUSH:
        // The context's own brush and pen have no object of their own: DC_BRUSH answers the white
        // brush and DC_PEN the black pen.
        return reinterpret_cast<HGDIOBJ>(StockBrush(id == DC_BRUSH ? WHITE_BRUSH : id)->handle);
    case WHITE_PEN:
    case BLACK_PEN:
    case NULL_PEN:
    case DC_PEN:
        return reinterpret_cast<HGDIOBJ>(StockPen(id == DC_PEN ? BLACK_PEN : id)->handle);
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case ANSI_VAR_FONT:
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT:
    case SYSTEM_FIXED_FONT:
    case DEFAULT_GUI_FONT:
        return reinterpret_cast<HGDIOBJ>(StockFont(id)->handle);
    case DEFAULT_PALETTE:
        return reinterpret_cast<HGDIOBJ>(StockPalette()->handle);
    default:
        return nullptr;
    }
}

// Stock objects report success but stay in the table, so code that deletes every handle it was
// given does not break other users of the shared ones. An unknown handle gives false.
bool DeleteObject(HGDIOBJ object) noexcept
{
    GdiObject* o = Objects().Find(reinterpret_cast<std::uintptr_t>(object));
    if (!o) return false;
    if (o->stock) return true;
    Objects().Remove(o->handle);
    return true;
}

DWORD GetObjectType(HGDIOBJ object) noexcept
{
    if (GdiObject* o = Objects().Find(reinterpret_cast<std::uintptr_t>(object))) {
        switch (o->kind) {
        case ObjectKind::Pen:
            return OBJ_PEN;
        case ObjectKind::Brush:
            return OBJ_BRUSH;
        case ObjectKind::Font:
            return OBJ_FONT;
        case ObjectKind::Bitmap:
            return OBJ_BITMAP;
        case ObjectKind::Region:
            return OBJ_REGION;
        case ObjectKind::Palette:
            return OBJ_PAL;
        }
    }
    // Contexts live in the other table, so they are tried once the object table has no match. Zero
    // means that neither knows the handle.
    if (DeviceContext* dc = FindDC(static_cast<HDC>(object))) return dc->kind == DcKind::Memory ? OBJ_MEMDC : OBJ_DC;
    return 0;
}

namespace {

// The size rule shared by all records: a null buffer asks for the size needed, a buffer that is
// too small gets 0 and stays untouched, and otherwise the whole record is copied and its size
// returned. No record is ever cut short.
template <class T>
int CopyOut(const T& record, int size, void* buffer)
{
    if (!buffer) return static_cast<int>(sizeof(T));
    if (size < static_cast<int>(sizeof(T))) return 0;
    std::memcpy(buffer, &record, sizeof(T));
    return static_cast<int>(sizeof(T));
}

}  // namespace

int GetObject(HGDIOBJ object, int size, void* buffer) noexcept
{
    GdiObject* o = Objects().Find(reinterpret_cast<std::uintptr_t>(object));
    if (!o) return 0;
    // The casts below are unchecked and rest on kind alone, so each object class must be created
    // with its matching kind.
    switch (o->kind) {
    case ObjectKind::Pen: {
        auto* pen = static_cast<PenObject*>(o);
        // The width travels in the x of a POINT; y is unused and set to 0.
        LOGPEN log{static_cast<UINT>(pen->style), POINT{pen->width, 0}, pen->color};
        return CopyOut(log, size, buffer);
    }
    case ObjectKind::Brush: {
        auto* brush = static_cast<BrushObject*>(o);
        return CopyOut(LOGBRUSH{brush->style, brush->color, 0}, size, buffer);
    }
    case ObjectKind::Font:
        return CopyOut(static_cast<FontObject*>(o)->log, size, buffer);
    case ObjectKind::Bitmap: {
        auto* bm = static_cast<BitmapObject*>(o);
        Surface& s = bm->surface;
        BITMAP info;
        info.bmWidth = s.Width();
        info.bmHeight = s.Height();
        info.bmBitsPixel = static_cast<WORD>(s.IsMonochrome() ? 1 : s.BitsPerPixel());
        // Monochrome surfaces are stored as Rgb32 but reported as packed one-bit rows rounded up
        // to 16 bits. A width of 17 gives (32 / 16) * 2 = 4 bytes; a width of 16 gives 2.
        info.bmWidthBytes = s.IsMonochrome() ? ((s.Width() + 15) / 16) * 2 : static_cast<LONG>(s.StrideBytes());
        // The pixel pointer is given out for DIB sections only; for other bitmaps it is null.
        info.bmBits = bm->dibSection ? s.Bits() : nullptr;
        // The larger record is used only when the buffer can hold it. With a smaller or null
        // buffer a DIB section is answered like a plain bitmap, so the size query returns that of
        // BITMAP.
        if (bm->dibSection && buffer && size >= static_cast<int>(sizeof(DIBSECTION))) {
            DIBSECTION ds;
            ds.dsBm = info;
            ds.dsBmih.biWidth = s.Width();
            // The sign carries the row order, as in the header given to CreateDIBSection: positive
            // for bottom-up, negative for top-down.
            ds.dsBmih.biHeight = s.IsBottomUp() ? s.Height() : -s.Height();
            ds.dsBmih.biBitCount = static_cast<WORD>(s.BitsPerPixel());
            ds.dsBmih.biSizeImage = static_cast<DWORD>(s.StrideBytes() * s.Height());
            return CopyOut(ds, size, buffer);
        }
        return CopyOut(info, size, buffer);
    }
    case ObjectKind::Palette: {
        WORD count = static_cast<WORD>(static_cast<PaletteObject*>(o)->entries.size());
        return CopyOut(count, size, buffer);
    }
    case ObjectKind::Region:
        return 0;
    }
    return 0;
}

HPEN CreatePen(int style, int width, COLORREF color) noexcept
{
    try {
        auto pen = std::make_shared<PenObject>();
        pen->style = style;
        // Width 0 or less means the thinnest line, one pixel.
        pen->width = width < 1 ? 1 : width;
        // Drops the top byte, so that GetObject reports a plain colour.
        pen->color = color & 0x00FFFFFF;
        pen->pixel = ColorToPixel(color);
        return Register<HPEN>(pen);
    } catch (...) {
        return nullptr;
    }
}

HPEN CreatePenIndirect(const LOGPEN* log) noexcept
{
    if (!log) return nullptr;
    return CreatePen(static_cast<int>(log->lopnStyle), log->lopnWidth.x, log->lopnColor);
}

HBRUSH CreateSolidBrush(COLORREF color) noexcept
{
    try {
        auto brush = std::make_shared<BrushObject>();
        brush->color = color & 0x00FFFFFF;
        brush->pixel = ColorToPixel(color);
        return Register<HBRUSH>(brush);
    } catch (...) {
        return nullptr;
    }
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* log) noexcept
{
    if (!log) return nullptr;
    // Answers the shared stock brush instead of a new object. The caller may still pass it to
    // DeleteObject, which reports success and leaves it in place.
    if (log->lbStyle == BS_NULL) return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    // Hatches are drawn as their colour: no panel uses a hatch.
    return CreateSolidBrush(log->lbColor);
}

HFONT CreateFontIndirect(const LOGFONTW* log) noexcept
{
    if (!log) return nullptr;
    try {
        auto font = std::make_shared<FontObject>();
        font->log = *log;
        // Forces a terminator, so a caller's name that fills the whole array still ends inside it.
        font->log.lfFaceName.back() = 0;
        return Register<HFONT>(font);
    } catch (...) {
        return nullptr;
    }
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                 DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                 DWORD pitchAndFamily, std::u16string_view faceName) noexcept
{
    LOGFONTW log;
    log.lfHeight = height;
    log.lfWidth = width;
    log.lfEscapement = escapement;
    log.lfOrientation = orientation;
    log.lfWeight = weight;
    // Any non-zero value becomes 1. A plain cast would keep only the low byte and turn 0x100 into
    // 0.
    log.lfItalic = static_cast<BYTE>(italic != 0);
    log.lfUnderline = static_cast<BYTE>(underline != 0);
    log.lfStrikeOut = static_cast<BYTE>(strikeOut != 0);
    log.lfCharSet = static_cast<BYTE>(charSet);
    log.lfOutPrecision = static_cast<BYTE>(outPrecision);
    log.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    log.lfQuality = static_cast<BYTE>(quality);
    log.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    // Copies at most one character less than the array holds and cuts longer names. The view needs
    // no terminator, as its length sets the limit.
    for (std::size_t i = 0; i < faceName.size() && i + 1 < log.lfFaceName.size(); ++i) log.lfFaceName[i] = faceName[i];
    return CreateFontIndirect(&log);
}

namespace {

constexpr int kMaxBitmapSide = 1 << 15;

// Accepts sides from 1 to 32768. The create functions call it before they build a surface, so
// zero, negative and huge sizes are refused without allocating.
bool SizeAllowed(int width, int height)
{
    return width > 0 && height > 0 && width <= kMaxBitmapSide && height <= kMaxBitmapSide;
}

HBITMAP RegisterBitmap(Surface surface, bool dib)
{
    auto bitmap = std::make_shared<BitmapObject>();
    bitmap->surface = std::move(surface);
    bitmap->dibSection = dib;
    return Register<HBITMAP>(bitmap);
}

}  // namespace

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) noexcept
{
    if (!SizeAllowed(width, height) || planes != 1) return nullptr;
    try {
        const bool mono = bitsPerPixel == 1;
        // Takes 1, 24 or 32 bits per pixel. Whatever the input depth, the pixels are stored as
        // Rgb32, with a flag for monochrome.
        if (!mono && bitsPerPixel != 32 && bitsPerPixel != 24) return nullptr;
        Surface s(width, height, PixelFormat::Rgb32, false, mono);
        if (bits) {
            auto* in = static_cast<const std::uint8_t*>(bits);
            // Input rows are padded to 16 bits, not to the 32 bits of a DIB. Three pixels at 24
            // bits are 72 bits: (72 + 15) / 16 = 5 words, so 10 bytes, of which 9 carry pixels.
            const std::size_t rowBytes = ((static_cast<std::size_t>(width) * bitsPerPixel + 15) / 16) * 2;
            for (int y = 0; y < height; ++y) {
                const std::uint8_t* row = in + rowBytes * static_cast<std::size_t>(y);
                for (int x = 0; x < width; ++x) {
                    std::uint32_t word;
                    // One-bit rows run from the highest bit down: x = 10 reads byte 1 with mask
                    // 0x80 >> 2 = 0x20. A set bit is white. At 24 bits the bytes come in the order
                    // blue, green, red.
                    if (mono)
                        word = (row[x >> 3] & (0x80 >> (x & 7))) ? 0xFFFFFF : 0;
                    else if (bitsPerPixel == 24)
                        word = row[3 * x] | (row[3 * x + 1] << 8) | (static_cast<std::uint32_t>(row[3 * x + 2]) << 16);
                    else
                        std::memcpy(&word, row + 4 * x, 4);
                    s.SetPixel(x, y, word);
                }
            }
        }
        return RegisterBitmap(std::move(s), false);
    } catch (...) {
        return nullptr;
    }
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) noexcept
{
    DeviceContext* dc = FindDC(hdc);
    if (!dc || !SizeAllowed(width, height)) return nullptr;
    Surface* target = dc->TargetSurface();
    // Monochrome only for a memory context whose current surface is monochrome. To get a colour
    // bitmap, pass the screen's context or a memory context that already holds a colour bitmap.
    const bool mono = dc->kind == DcKind::Memory && target && target->IsMonochrome();
    try {
        return RegisterBitmap(Surface(width, height, PixelFormat::Rgb32, false, mono), false);
    } catch (...) {
        return nullptr;
    }
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT, void** bits, void* section, DWORD) noexcept
{
    // Cleared first, so each failure below leaves the caller with a null pointer and not a stale
    // one.
    if (bits) *bits = nullptr;
    // File-mapping sections are not supported: a non-null section is refused.
    if (!info || section) return nullptr;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    const int width = h.biWidth;
    // A negative height means top-down rows: -100 gives 100 rows with the first one at the top.
    // The sign is read again when the surface is built.
    const int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    if (!SizeAllowed(width, height) || h.biPlanes != 1) return nullptr;
    PixelFormat format;
    if (h.biBitCount == 32 && (h.biCompression == BI_RGB || h.biCompression == BI_BITFIELDS)) {
        if (h.biCompression == BI_BITFIELDS) {
            // Only the standard masks (red, green, blue from high to low).
            DWORD masks[3];
            // With BI_BITFIELDS the three masks stand where the colour table would begin, so the
            // caller's memory must extend that far past the header.
            std::memcpy(masks, info->bmiColors, sizeof masks);
            if (masks[0] != 0x00FF0000 || masks[1] != 0x0000FF00 || masks[2] != 0x000000FF) return nullptr;
        }
        format = PixelFormat::Rgb32;
    } else if (h.biBitCount == 24 && h.biCompression == BI_RGB) {
        format = PixelFormat::Bgr24;
    } else {
        return nullptr;
    }
    try {
        Surface s(width, height, format, h.biHeight > 0, false);
        // Taken before the surface is moved into the bitmap object, so moving a Surface must keep
        // its pixels at the same address. The caller writes through this pointer, which belongs to
        // the bitmap and must not be freed.
        void* memory = s.Bits();
        HBITMAP result = RegisterBitmap(std::move(s), true);
        // Handed out only after registration has succeeded, so a pointer never comes without a
        // handle.
        if (bits) *bits = memory;
        return result;
    } catch (...) {
        return nullptr;
    }
}

// Stores a copy of the region, so later changes to the argument do not reach the new object.
HRGN CreateRegionObject(const Region& region) noexcept
{
    try {
        auto rgn = std::make_shared<RegionObject>();
        rgn->region = region;
        return Register<HRGN>(rgn);
    } catch (...) {
        return nullptr;
    }
}

HRGN CreateRectRgn(int left, int top, int right, int bottom) noexcept
{
    // Corners may come in any order: (10, 20, 0, 5) becomes (0, 5, 10, 20).
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    return CreateRegionObject(Region(RECT{left, top, right, bottom}));
}

HRGN CreateRectRgnIndirect(const RECT* r) noexcept
{
    return r ? CreateRectRgn(r->left, r->top, r->right, r->bottom) : nullptr;
}

// Lends a pointer into the region object, or null if the handle is unknown or of another kind. The
// pointer must not be kept beyond the object's life, and it sees later changes made through the
// handle.
const Region* RegionOf(HRGN rgn) noexcept
{
    RegionObject* o = FindObject<RegionObject>(rgn, ObjectKind::Region);
    return o ? &o->region : nullptr;
}

// Replaces the contents and keeps the handle, so holders of the handle see the new shape.
bool SetRegionObject(HRGN rgn, const Region& region) noexcept
{
    RegionObject* o = FindObject<RegionObject>(rgn, ObjectKind::Region);
    if (!o) return false;
    try {
        o->region = region;
    } catch (...) {
        return false;
    }
    return true;
}

namespace {

// Classifies by the number of rectangles: none, exactly one, or more.
int Complexity(const Region& r)
{
    if (r.IsEmpty()) return NULLREGION;
    return r.Rects().size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

}  // namespace

// The destination must already be a region object; its contents are replaced and its new
// complexity returned. ERROR stands for a bad handle, an unknown mode or a failed allocation.
int CombineRgn(HRGN dst, HRGN src1, HRGN src2, int mode) noexcept
{
    RegionObject* d = FindObject<RegionObject>(dst, ObjectKind::Region);
    const Region* a = RegionOf(src1);
    if (!d || !a) return ERROR;
    try {
        // Copying uses only the first source, so src2 may be null here; the other modes need both.
        if (mode == RGN_COPY) {
            d->region = *a;
            return Complexity(d->region);
        }
        const Region* b = RegionOf(src2);
        if (!b) return ERROR;
        // The result is built apart and moved in at the end. The destination may therefore be one
        // of the sources, and an unknown mode or an exception in the operators leaves it
        // unchanged.
        Region result;
        switch (mode) {
        case RGN_AND:
            result = *a & *b;
            break;
        case RGN_OR:
            result = *a | *b;
            break;
        case RGN_XOR:
            result = *a ^ *b;
            break;
        case RGN_DIFF:
            // Order matters for this mode alone: it keeps what is in src1 and not in src2.
            result = *a - *b;
            break;
        default:
            return ERROR;
        }
        d->region = std::move(result);
        return Complexity(d->region);
    } catch (...) {
        return ERROR;
    }
}

bool SetRectRgn(HRGN rgn, int left, int top, int right, int bottom) noexcept
{
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    return SetRegionObject(rgn, Region(RECT{left, top, right, bottom}));
}

int OffsetRgn(HRGN rgn, int dx, int dy) noexcept
{
    RegionObject* o = FindObject<RegionObject>(rgn, ObjectKind::Region);
    if (!o) return ERROR;
    o->region.Offset(dx, dy);
    return Complexity(o->region);
}

// ERROR leaves the box untouched; otherwise it receives the bounds and the complexity is returned.
int GetRgnBox(HRGN rgn, RECT* box) noexcept
{
    const Region* r = RegionOf(rgn);
    if (!r || !box) return ERROR;
    *box = r->Bounds();
    return Complexity(*r);
}

bool PtInRegion(HRGN rgn, int x, int y) noexcept
{
    const Region* r = RegionOf(rgn);
    return r && r->Contains(x, y);
}

bool RectInRegion(HRGN rgn, const RECT* rect) noexcept
{
    const Region* r = RegionOf(rgn);
    return r && rect && r->Intersects(*rect);
}

// Compares the covered areas, not the handles. If either handle is not a region the answer is
// false, even when both are the same bad handle.
bool EqualRgn(HRGN a, HRGN b) noexcept
{
    const Region* ra = RegionOf(a);
    const Region* rb = RegionOf(b);
    return ra && rb && *ra == *rb;
}

// The context is ignored. The palette has 256 default-valued entries, and the caller deletes it
// like any other object.
HPALETTE CreateHalftonePalette(HDC) noexcept
{
    try {
        auto palette = std::make_shared<PaletteObject>();
        palette->entries.resize(256);
        return Register<HPALETTE>(palette);
    } catch (...) {
        return nullptr;
    }
}

// Counts the common object table. Stock objects are registered there too, and they appear on first
// use, so compare two readings only after the stock objects in play have been made.
std::size_t LiveObjectCount() noexcept
{
    return Objects().LiveCount();
}
std::size_t LiveContextCount() noexcept
{
    return Contexts().LiveCount();
}

}  // namespace vn::gdi
