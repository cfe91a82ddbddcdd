/*
 * Copies rectangles of a 32-bit surface to an X window along one of three paths. The constructor
 * settles which: words that match the default visual go out unchanged, through shared memory if a
 * trial segment attaches and through XPutImage if not, while other visuals go through
 * CopyConverted. Grow and Release manage the single segment that the rectangles of one Copy share.
 * Shared memory can be given up later but is not tried again.
 */
#include "platform/x11/ImageCopier.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/x11/XErrors.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

namespace vn::x11 {
namespace {

constexpr unsigned long kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF;
constexpr int kNativeOrder = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;

// True when a 0x00RRGGBB word is already a pixel of the default visual: true colour, the three
// masks in the same places and 32 bits stored for each pixel. Depth 24 may also be packed into 24
// bits, hence the look at the pixmap formats.
bool WordsFitDisplay(Display* d, int screen)
{
    Visual* v = DefaultVisual(d, screen);
    const int depth = DefaultDepth(d, screen);
    if (v->c_class != TrueColor || (depth != 24 && depth != 32)) return false;
    if (v->red_mask != kRed || v->green_mask != kGreen || v->blue_mask != kBlue) return false;
    int count = 0;
    XPixmapFormatValues* formats = XListPixmapFormats(d, &count);
    bool ok = false;
    for (int i = 0; i < count; ++i)
        if (formats[i].depth == depth) ok = formats[i].bits_per_pixel == 32;
    if (formats) XFree(formats);
    return ok;
}

// A channel of a word moved into the place of a visual's mask.
unsigned long Place(std::uint32_t channel, unsigned long mask)
{
    if (mask == 0) return 0;
    // For a 5-bit red mask 0xF800 the shift is 11 and bits is 5, so channel 0xFF becomes 0xFF >> 3
    // = 31, and 31 << 11 = 0xF800.
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    const unsigned long v = bits >= 8 ? (static_cast<unsigned long>(channel) << (bits - 8)) : (channel >> (8 - bits));
    return (v << shift) & mask;
}

}  // namespace

// segment_ points to one only after both sides have attached it, so Release can detach without
// further checks.
struct ImageCopier::Segment {
    XShmSegmentInfo info{};
    std::size_t bytes = 0;
};

ImageCopier::ImageCopier(_XDisplay* display, int screen, bool trySharedMemory) : display_(display), screen_(screen)
{
    direct_ = WordsFitDisplay(display_, screen_);
    // Shared images go to the display without byte swapping.
    shared_ = trySharedMemory && direct_ && ImageByteOrder(display_) == kNativeOrder && XShmQueryExtension(display_);
    // A trial segment of 262144 bytes shows at once whether the display can attach our memory; a
    // display on another machine cannot.
    if (shared_ && !Grow(std::size_t{256} * 256 * 4)) shared_ = false;
}

ImageCopier::~ImageCopier()
{
    Release();
}

bool ImageCopier::Grow(std::size_t bytes)
{
    // A segment that is too small is released before the new one is made, so a failure below
    // leaves segment_ null.
    if (segment_ && segment_->bytes >= bytes) return true;
    Release();
    auto* s = new Segment;
    s->info.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (s->info.shmid < 0) {
        delete s;
        return false;
    }
    s->info.shmaddr = static_cast<char*>(shmat(s->info.shmid, nullptr, 0));
    if (s->info.shmaddr == reinterpret_cast<char*>(-1)) {
        shmctl(s->info.shmid, IPC_RMID, nullptr);
        delete s;
        return false;
    }
    s->info.readOnly = False;
    // XShmAttach only queues a request; a refusal comes back as an X error, which the trap
    // catches. The id must not be removed before the display has attached it.
    ErrorTrap trap(display_);
    const bool attached = XShmAttach(display_, &s->info) && trap.Finish() == 0;
    // Removed now, it goes when both sides have let go of it.
    shmctl(s->info.shmid, IPC_RMID, nullptr);
    if (!attached) {
        shmdt(s->info.shmaddr);
        delete s;
        return false;
    }
    s->bytes = bytes;
    segment_ = s;
    return true;
}

// The display is told to detach before our own mapping goes. Without a segment this does nothing.
void ImageCopier::Release()
{
    if (!segment_) return;
    ErrorTrap trap(display_);
    XShmDetach(display_, &segment_->info);
    trap.Finish();
    shmdt(segment_->info.shmaddr);
    delete segment_;
    segment_ = nullptr;
}

void ImageCopier::Copy(unsigned long window, _XGC* gc, const vn::gdi::Surface& surface,
                       const std::vector<vn::gdi::RECT>& rects)
{
    // Surfaces in other formats are skipped without a sign to the caller.
    if (surface.Format() != vn::gdi::PixelFormat::Rgb32) return;
    if (!direct_) {
        for (const vn::gdi::RECT& r : rects) CopyConverted(window, gc, surface, r);
        return;
    }
    Visual* visual = DefaultVisual(display_, screen_);
    const int depth = DefaultDepth(display_, screen_);
    // The rectangles lie one after another in the segment: 10x10 and 5x4 pixels need 400 + 80 =
    // 480 bytes, and the second starts at offset 400.
    std::size_t total = 0;
    for (const vn::gdi::RECT& r : rects)
        total += static_cast<std::size_t>(r.right - r.left) * static_cast<std::size_t>(r.bottom - r.top) * 4;
    // No room for this copy ends shared memory for good, and the same call goes on with XPutImage.
    if (shared_ && !Grow(total)) shared_ = false;
    std::size_t offset = 0;
    for (const vn::gdi::RECT& r : rects) {
        const int w = r.right - r.left, h = r.bottom - r.top;
        if (w <= 0 || h <= 0) continue;
        std::uint32_t* out;
        if (shared_) {
            out = reinterpret_cast<std::uint32_t*>(segment_->info.shmaddr + offset);
            offset += static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
        } else {
            // Reused for each rectangle, since XPutImage has taken the pixels by the time it
            // returns.
            buffer_.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
            out = buffer_.data();
        }
        for (int y = 0; y < h; ++y)
            std::memcpy(out + static_cast<std::size_t>(y) * static_cast<std::size_t>(w),
                        surface.Row32(r.top + y) + r.left, static_cast<std::size_t>(w) * 4);
        if (shared_) {
            XImage* image =
                XShmCreateImage(display_, visual, static_cast<unsigned>(depth), ZPixmap, reinterpret_cast<char*>(out),
                                &segment_->info, static_cast<unsigned>(w), static_cast<unsigned>(h));
            if (!image) continue;
            XShmPutImage(display_, window, gc, image, 0, 0, r.left, r.top, static_cast<unsigned>(w),
                         static_cast<unsigned>(h), False);
            XDestroyImage(image);  // the structure only: the data is the segment's
        } else {
            XImage* image =
                XCreateImage(display_, visual, static_cast<unsigned>(depth), ZPixmap, 0, reinterpret_cast<char*>(out),
                             static_cast<unsigned>(w), static_cast<unsigned>(h), 32, w * 4);
            if (!image) continue;
            image->byte_order = kNativeOrder;  // Xlib swaps for the display when it must
            XPutImage(display_, window, gc, image, 0, 0, r.left, r.top, static_cast<unsigned>(w),
                      static_cast<unsigned>(h));
            image->data = nullptr;  // ours
            XDestroyImage(image);
        }
    }
    // The segment is written again only after the display has read it.
    if (shared_) XSync(display_, False);
}

void ImageCopier::CopyConverted(unsigned long window, _XGC* gc, const vn::gdi::Surface& surface, const vn::gdi::RECT& r)
{
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return;
    Visual* visual = DefaultVisual(display_, screen_);
    const int depth = DefaultDepth(display_, screen_);
    // Made without data, as bytes_per_line is known only once Xlib has worked it out.
    XImage* image = XCreateImage(display_, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                                 static_cast<unsigned>(w), static_cast<unsigned>(h), 32, 0);
    if (!image) return;
    // Allocated with calloc because XDestroyImage releases it with free.
    image->data =
        static_cast<char*>(std::calloc(static_cast<std::size_t>(image->bytes_per_line), static_cast<std::size_t>(h)));
    if (!image->data) {
        XDestroyImage(image);
        return;
    }
    const bool trueColour = visual->c_class == TrueColor || visual->c_class == DirectColor;
    for (int y = 0; y < h; ++y) {
        const std::uint32_t* row = surface.Row32(r.top + y) + r.left;
        for (int x = 0; x < w; ++x) {
            const std::uint32_t p = row[x];
            const std::uint32_t red = (p >> 16) & 0xFF, green = (p >> 8) & 0xFF, blue = p & 0xFF;
            unsigned long pixel;
            if (trueColour) {
                pixel =
                    Place(red, visual->red_mask) | Place(green, visual->green_mask) | Place(blue, visual->blue_mask);
            } else {
                // Grey levels on palette displays: black or white.
                pixel = (red + green + blue) / 3 >= 128 ? WhitePixel(display_, screen_) : BlackPixel(display_, screen_);
            }
            // XPutPixel stores the pixel in the image's own pixel size and byte order.
            XPutPixel(image, x, y, pixel);
        }
    }
    XPutImage(display_, window, gc, image, 0, 0, r.left, r.top, static_cast<unsigned>(w), static_cast<unsigned>(h));
    XDestroyImage(image);  // frees the data too
}

}  // namespace vn::x11
