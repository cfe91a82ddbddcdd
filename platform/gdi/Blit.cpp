/*
 * Copies, stretches, fills and blends pixel rectangles between device contexts. BitBlt, StretchBlt
 * and PatBlt lead to RopTransfer, which copies whole rows when it can and otherwise combines pixel
 * by pixel; AlphaBlend and TransparentBlt bring their own pixel operation to the same Transfer
 * loop. PrepareDest and PrepareSource first turn handles and logical coordinates into surfaces and
 * lower edges, on which the loop relies. StretchDIBits wraps the caller's bits in a temporary
 * context and goes through StretchBlt.
 */
#include "platform/gdi/Blit.h"

#include <cstring>
#include <vector>

#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/Raster.h"

namespace vn::gdi {
using namespace detail;

namespace {

constexpr unsigned RopCode(DWORD rop)
{
    // Bits 16 to 23 hold the ternary code: SRCCOPY, 0x00CC0020, gives 0xCC.
    return (rop >> 16) & 0xFF;
}
constexpr bool UsesSource(unsigned code)
{
    // The code is a truth table of eight results, in which entries two bits apart differ only in
    // the source bit. If each such pair is equal, the source has no effect: 0xF0 (PATCOPY) gives 0
    // here, 0xCC gives 0x33.
    return (((code >> 2) ^ code) & 0x33) != 0;
}

// Columns or rows of a transfer: destination index j (from the lower
// edge of the destination rectangle) reads source index map[j] (from the
// lower edge of the source rectangle).
std::vector<int> Mapping(int dstSize, int srcSize)
{
    const int dn = std::abs(dstSize), sn = std::abs(srcSize);
    std::vector<int> map(static_cast<std::size_t>(dn));
    // Two negative sizes cancel out; only differing signs flip the order.
    const bool mirror = (dstSize < 0) != (srcSize < 0);
    for (int j = 0; j < dn; ++j) {
        // Samples at the middle of each destination pixel: 4 from 2 reads 0, 0, 1, 1, and 2 from 4
        // reads 1, 3. Equal sizes map one to one. The product with sn is taken in 64 bits so that
        // large sizes do not overflow it.
        int u = static_cast<int>((static_cast<long long>(2 * j + 1) * sn) / (2LL * dn));
        if (mirror) u = sn - 1 - u;
        map[static_cast<std::size_t>(j)] = u;
    }
    return map;
}

struct SourceSide {
    Surface* surface = nullptr;
    int left = 0;  // source rectangle's lower edges in surface coordinates
    int top = 0;
    COLORREF bkColor = 0xFFFFFF;  // the source context's background colour
};

struct DestSide {
    DrawTarget target;
    int left = 0;
    int top = 0;
    std::uint32_t textPixel = 0;  // for monochrome sources
    std::uint32_t bkPixel = 0xFFFFFF;
};

// The source word as the destination sees it (colour conversions between
// monochrome and colour surfaces).
inline std::uint32_t Convert(const SourceSide& src, const DestSide& dst, std::uint32_t word)
{
    // Monochrome to colour uses the destination's text colour for zero pixels and its background
    // colour for the rest; colour to monochrome gives white only where a pixel equals the source's
    // background colour.
    const bool srcMono = src.surface->IsMonochrome();
    const bool dstMono = dst.target.surface->IsMonochrome();
    if (srcMono && !dstMono) return (word & 0x00FFFFFF) ? dst.bkPixel : dst.textPixel;
    if (!srcMono && dstMono) return (word & 0x00FFFFFF) == ColorToPixel(src.bkColor) ? 0x00FFFFFF : 0;
    return word;
}

// Runs op(dstWord&, x, y, sourceX, sourceY) over every destination pixel of
// the transfer inside the clip whose source pixel lies in the source.
template <class Op>
void Transfer(DestSide& dst, int width, int height, SourceSide* src, int sw, int sh, Op&& op)
{
    Surface& ds = *dst.target.surface;
    const std::vector<int> mapX = Mapping(width, src ? sw : width);
    const std::vector<int> mapY = Mapping(height, src ? sh : height);
    const int dw = std::abs(width), dh = std::abs(height);
    for (int j = 0; j < dh; ++j) {
        const int y = dst.top + j;
        if (y < 0 || y >= ds.Height()) continue;
        const int syy = src ? src->top + mapY[static_cast<std::size_t>(j)] : 0;
        if (src && (syy < 0 || syy >= src->surface->Height())) continue;
        dst.target.clip->ForEachSpanPart(y, dst.left, dst.left + dw, [&](int a, int b) {
            for (int x = a; x < b; ++x) {
                const int sxx = src ? src->left + mapX[static_cast<std::size_t>(x - dst.left)] : 0;
                if (src && (sxx < 0 || sxx >= src->surface->Width())) continue;
                op(x, y, sxx, syy);
            }
        });
    }
}

// A negative extent runs from the start point (included) towards lower
// coordinates, as the platform mirrors: pixels start + size + 1 .. start.
int LowerEdge(int start, int size)
{
    // Start 10 with size -3 covers 8, 9 and 10, so the lower edge is 8.
    return size < 0 ? start + size + 1 : start;
}

bool PrepareDest(HDC hdc, int x, int y, int width, int height, DestSide& dst)
{
    dst.target = BeginDraw(hdc);
    // No target is not always an error: callers then answer whether the handle is known, so
    // drawing that has nowhere to go still succeeds on a valid context.
    if (!dst.target) return false;
    dst.left = LowerEdge(x, width) + dst.target.offset.x;
    dst.top = LowerEdge(y, height) + dst.target.offset.y;
    dst.textPixel = ColorToPixel(dst.target.dc->state.textColor);
    dst.bkPixel = ColorToPixel(dst.target.dc->state.bkColor);
    return true;
}

bool PrepareSource(HDC hdc, int sx, int sy, int sw, int sh, SourceSide& src)
{
    DeviceContext* dc = FindDC(hdc);
    if (!dc) return false;
    src.surface = dc->TargetSurface();
    if (!src.surface) return false;
    const POINT off = dc->LogicalToSurface();
    src.left = LowerEdge(sx, sw) + off.x;
    src.top = LowerEdge(sy, sh) + off.y;
    src.bkColor = dc->state.bkColor;
    return true;
}

std::uint32_t PatternPixel(const DrawTarget& t)
{
    const BrushObject* brush = t.dc->state.brush.get();
    return (brush && !brush->IsNull()) ? brush->pixel : 0;
}

// Copies rows of 32-bit words straight when nothing needs converting.
bool FastCopy(DestSide& dst, int width, int height, SourceSide& src)
{
    Surface& ds = *dst.target.surface;
    Surface& ss = *src.surface;
    // False means nothing was written and the caller must take the general path. Negative sizes
    // are refused because they may need mirroring, which a straight row copy cannot do.
    if (width <= 0 || height <= 0 || ds.Format() != PixelFormat::Rgb32 || ss.Format() != PixelFormat::Rgb32 ||
        ds.IsMonochrome() != ss.IsMonochrome())
        return false;
    for (int j = 0; j < height; ++j) {
        const int y = dst.top + j, syy = src.top + j;
        if (y < 0 || y >= ds.Height() || syy < 0 || syy >= ss.Height()) continue;
        dst.target.clip->ForEachSpanPart(y, dst.left, dst.left + width, [&](int a, int b) {
            int sa = src.left + (a - dst.left);
            int sb = src.left + (b - dst.left);
            // Trimming moves both ends of the pair together: with a = 10 and sa = -3, a becomes 13
            // and sa 0, so each pixel still lands in its place.
            if (sa < 0) {
                a -= sa;
                sa = 0;
            }
            if (sb > ss.Width()) {
                b -= sb - ss.Width();
                sb = ss.Width();
            }
            if (a >= b) return;
            // Whole words are copied, top byte included. The copy uses raw row pointers, so it
            // depends on the trimming above for the source and on the clip's spans for the
            // destination.
            std::memmove(ds.Row32(y) + a, ss.Row32(syy) + sa, static_cast<std::size_t>(b - a) * 4);
        });
    }
    return true;
}

bool RopTransfer(HDC dstDc, int x, int y, int width, int height, HDC srcDc, int sx, int sy, int sw, int sh, DWORD rop,
                 bool stretch) noexcept
{
    // Mapping and the snapshot allocate memory, and an exception must not leave a noexcept
    // function, so it becomes a false result.
    try {
        const unsigned code = RopCode(rop);
        DestSide dst;
        if (!PrepareDest(dstDc, x, y, width, height, dst)) return FindDC(dstDc) != nullptr;
        Surface& ds = *dst.target.surface;
        const std::uint32_t pattern = PatternPixel(dst.target);
        // The source handle is not looked up on this path, which is why PatBlt can pass null.
        if (!UsesSource(code)) {
            Transfer(dst, width, height, nullptr, 0, 0, [&](int px, int py, int, int) {
                std::uint32_t d = ds.Pixel(px, py) & 0x00FFFFFF;
                ds.SetPixel(px, py, ds.Representable(ApplyRop3(code, pattern, 0, d)));
            });
            return true;
        }
        SourceSide src;
        if (!PrepareSource(srcDc, sx, sy, sw, sh, src)) return false;
        // Overlapping copies within one surface go through a snapshot.
        Surface snapshot;
        if (src.surface == &ds) {
            // The whole surface is copied, since reading in place could pick up pixels this
            // transfer has already written.
            snapshot = Surface(ds.Width(), ds.Height(), ds.Format(), false, ds.IsMonochrome());
            for (int row = 0; row < ds.Height(); ++row) {
                for (int col = 0; col < ds.Width(); ++col) snapshot.SetPixel(col, row, ds.Pixel(col, row));
            }
            if (rop == SRCCOPY && !stretch && ds.Format() == PixelFormat::Rgb32) {
                SourceSide shadow = src;
                shadow.surface = &snapshot;
                if (FastCopy(dst, width, height, shadow)) return true;
            }
            src.surface = &snapshot;
        } else if (rop == SRCCOPY && !stretch && FastCopy(dst, width, height, src)) {
            return true;
        }
        const int mode = dst.target.dc->state.stretchMode;
        // Averaging applies only when at least one axis shrinks; otherwise the single pixel chosen
        // by Mapping is used.
        const bool halftone =
            stretch && mode == HALFTONE && (std::abs(sw) > std::abs(width) || std::abs(sh) > std::abs(height));
        // Taken after the switch to the snapshot above, so the averaging reads unmodified pixels.
        Surface& ss = *src.surface;
        Transfer(dst, width, height, &src, sw, sh, [&](int px, int py, int qx, int qy) {
            std::uint32_t s;
            if (halftone) {
                // The mean of the source pixels under this destination pixel.
                const int j = px - dst.left, i = py - dst.top;
                const int an = std::abs(width), bn = std::abs(height);
                const int asn = std::abs(sw), bsn = std::abs(sh);
                // The block of source columns under pixel j: 5 into 2 gives 0 to 1 and 2 to 4. The
                // max keeps one column when this axis grows, as for 2 into 4, where j = 0 would
                // otherwise give an empty range.
                const int x0 = static_cast<int>(static_cast<long long>(j) * asn / an);
                const int x1 = std::max(x0 + 1, static_cast<int>(static_cast<long long>(j + 1) * asn / an));
                const int y0 = static_cast<int>(static_cast<long long>(i) * bsn / bn);
                const int y1 = std::max(y0 + 1, static_cast<int>(static_cast<long long>(i + 1) * bsn / bn));
                unsigned r = 0, g = 0, b = 0, n = 0;
                for (int v = y0; v < y1; ++v) {
                    for (int u = x0; u < x1; ++u) {
                        const int cx = src.left + u, cy = src.top + v;
                        // Pixels outside the source are left out of both the sum and the count, so
                        // they do not darken the edge.
                        if (cx < 0 || cy < 0 || cx >= ss.Width() || cy >= ss.Height()) continue;
                        // Converted before averaging, so a monochrome source yields shades between
                        // text and background colour.
                        const std::uint32_t w = Convert(src, dst, ss.Pixel(cx, cy));
                        r += (w >> 16) & 0xFF;
                        g += (w >> 8) & 0xFF;
                        b += w & 0xFF;
                        ++n;
                    }
                }
                if (n == 0) return;
                s = (((r + n / 2) / n) << 16) | (((g + n / 2) / n) << 8) | ((b + n / 2) / n);
            } else {
                s = Convert(src, dst, ss.Pixel(qx, qy));
            }
            if (rop == SRCCOPY) {
                ds.SetPixel(px, py, ds.Representable(ds.IsMonochrome() ? s & 0x00FFFFFF : s));
                return;
            }
            std::uint32_t d = ds.Pixel(px, py) & 0x00FFFFFF;
            ds.SetPixel(px, py, ds.Representable(ApplyRop3(code, pattern, s & 0x00FFFFFF, d)));
        });
        return true;
    } catch (...) {
        return false;
    }
}

inline std::uint32_t Div255(std::uint32_t v)
{
    // Rounds to the nearest: 127 gives 0 and 128 gives 1.
    return (v + 127) / 255;
}

}  // namespace

bool BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int sx, int sy, DWORD rop) noexcept
{
    return RopTransfer(dst, x, y, width, height, src, sx, sy, width, height, rop, false);
}

bool StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int sx, int sy, int sw, int sh,
                DWORD rop) noexcept
{
    if (sw == 0 || sh == 0) return false;
    return RopTransfer(dst, x, y, width, height, src, sx, sy, sw, sh, rop, sw != width || sh != height);
}

bool PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop) noexcept
{
    // There is no source context, so a code that needs one, such as 0xCC, is refused.
    if (UsesSource(RopCode(rop))) return false;
    return RopTransfer(hdc, x, y, width, height, nullptr, 0, 0, width, height, rop, false);
}

bool AlphaBlend(HDC dstDc, int x, int y, int width, int height, HDC srcDc, int sx, int sy, int sw, int sh,
                BLENDFUNCTION blend) noexcept
{
    if (width < 0 || height < 0 || sw < 0 || sh < 0 || blend.BlendOp != AC_SRC_OVER) return false;
    if (width == 0 || height == 0 || sw == 0 || sh == 0) return true;
    try {
        SourceSide src;
        if (!PrepareSource(srcDc, sx, sy, sw, sh, src)) return false;
        // The source rectangle must lie wholly inside its surface, whereas the other transfers
        // merely skip the pixels outside.
        if (src.left < 0 || src.top < 0 || src.left + sw > src.surface->Width() || src.top + sh > src.surface->Height())
            return false;
        DestSide dst;
        if (!PrepareDest(dstDc, x, y, width, height, dst)) return FindDC(dstDc) != nullptr;
        Surface& ds = *dst.target.surface;
        Surface& ss = *src.surface;
        const std::uint32_t constant = blend.SourceConstantAlpha;
        // Without a 32-bit source the alpha flag is ignored and the constant alone decides the
        // mix.
        const bool perPixel = (blend.AlphaFormat & AC_SRC_ALPHA) != 0 && ss.Format() == PixelFormat::Rgb32;
        Transfer(dst, width, height, &src, sw, sh, [&](int px, int py, int qx, int qy) {
            const std::uint32_t s = ss.Pixel(qx, qy);
            const std::uint32_t d = ds.Pixel(px, py);
            std::uint32_t out = 0;
            if (perPixel) {
                // Premultiplied source: d' = s * c + d * (1 - a * c).
                const std::uint32_t a = Div255(((s >> 24) & 0xFF) * constant);
                // With constant 128 and source alpha 255, a is 128; a source channel of 200 over
                // 50 then gives 100 + 25 = 125.
                for (int shift = 0; shift <= 24; shift += 8) {
                    const std::uint32_t sc = Div255(((s >> shift) & 0xFF) * constant);
                    const std::uint32_t dc = (d >> shift) & 0xFF;
                    // A channel larger than its alpha could pass 255 and carry into the next
                    // channel, so the sum is capped.
                    out |= std::min<std::uint32_t>(255, sc + Div255(dc * (255 - a))) << shift;
                }
            } else {
                for (int shift = 0; shift <= 24; shift += 8) {
                    const std::uint32_t sc = (s >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
                    out |= Div255(sc * constant + dc * (255 - constant)) << shift;
                }
            }
            ds.SetPixel(px, py, ds.Representable(ds.Format() == PixelFormat::Rgb32 ? out : out & 0x00FFFFFF));
        });
        return true;
    } catch (...) {
        return false;
    }
}

bool TransparentBlt(HDC dstDc, int x, int y, int width, int height, HDC srcDc, int sx, int sy, int sw, int sh,
                    UINT transparent) noexcept
{
    if (width < 0 || height < 0 || sw < 0 || sh < 0) return false;
    if (width == 0 || height == 0 || sw == 0 || sh == 0) return true;
    try {
        SourceSide src;
        if (!PrepareSource(srcDc, sx, sy, sw, sh, src)) return false;
        DestSide dst;
        if (!PrepareDest(dstDc, x, y, width, height, dst)) return FindDC(dstDc) != nullptr;
        Surface& ds = *dst.target.surface;
        Surface& ss = *src.surface;
        const std::uint32_t key = ColorToPixel(transparent);
        Transfer(dst, width, height, &src, sw, sh, [&](int px, int py, int qx, int qy) {
            // The key is compared with the source pixel before conversion and without the top
            // byte; a match leaves the destination pixel as it is.
            const std::uint32_t s = ss.Pixel(qx, qy) & 0x00FFFFFF;
            if (s == key) return;
            ds.SetPixel(px, py, ds.Representable(Convert(src, dst, s)));
        });
        return true;
    } catch (...) {
        return false;
    }
}

int StretchDIBits(HDC hdc, int x, int y, int width, int height, int sx, int sy, int sw, int sh, const void* bits,
                  const BITMAPINFO* info, UINT, DWORD rop) noexcept
{
    if (!bits || !info) return 0;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    // Takes uncompressed 24 and 32 bit images only. A negative height is allowed and means that
    // the rows run from the top down.
    if (h.biCompression != BI_RGB || (h.biBitCount != 32 && h.biBitCount != 24) || h.biWidth <= 0 || h.biHeight == 0)
        return 0;
    const int imageHeight = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    const bool bottomUp = h.biHeight > 0;
    const PixelFormat format = h.biBitCount == 32 ? PixelFormat::Rgb32 : PixelFormat::Bgr24;
    // 24-bit rows are padded to a multiple of four bytes: width 5 needs 15 and takes 16.
    const std::ptrdiff_t stride = format == PixelFormat::Rgb32
                                      ? static_cast<std::ptrdiff_t>(h.biWidth) * 4
                                      : ((static_cast<std::ptrdiff_t>(h.biWidth) * 3 + 3) & ~3);
    // The image is only read; the wrapper never writes.
    Surface image = Surface::Wrap(h.biWidth, imageHeight, format, const_cast<void*>(bits), stride, bottomUp);
    // A bottom-up image measures its source rectangle from the lower left.
    const int top = bottomUp ? imageHeight - sy - sh : sy;
    try {
        // StretchBlt works on handles, so the image gets a registered context of its own, removed
        // again after the call.
        auto bitmap = std::make_shared<BitmapObject>();
        bitmap->surface = std::move(image);
        auto dc = std::make_shared<DeviceContext>();
        dc->kind = DcKind::Memory;
        dc->bitmap = bitmap;
        HDC temp = reinterpret_cast<HDC>(dc->handle = Contexts().Add(dc));
        // For a bottom-up image 100 rows high, sy = 0 and sh = 30 give top = 70, the lowest 30
        // rows.
        const bool ok = StretchBlt(hdc, x, y, width, height, temp, sx, top, sw, sh, rop);
        Contexts().Remove(dc->handle);
        return ok ? std::abs(sh) : 0;
    } catch (...) {
        return 0;
    }
}

}  // namespace vn::gdi
