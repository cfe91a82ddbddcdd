#pragma once
// Copies parts of a surface (0x00RRGGBB words) to an X window at the same
// place: through one shared-memory segment (MIT-SHM) when the display
// offers it and it can be attached, else with XPutImage; visuals other than
// 24-bit true colour are converted pixel by pixel. GUI thread.

#include <cstddef>
#include <vector>

#include "platform/gdi/Surface.h"
#include "platform/gdi/WinTypes.h"

struct _XDisplay;
struct _XGC;

namespace vn::x11 {

class ImageCopier {
public:
    ImageCopier(_XDisplay* display, int screen, bool trySharedMemory);
    ~ImageCopier();
    ImageCopier(const ImageCopier&) = delete;
    ImageCopier& operator=(const ImageCopier&) = delete;

    bool UsesSharedMemory() const noexcept { return shared_; }
    // The rectangles lie inside the surface; the window is as large.
    void Copy(unsigned long window, _XGC* gc, const vn::gdi::Surface& surface, const std::vector<vn::gdi::RECT>& rects);

private:
    bool Grow(std::size_t bytes);
    void Release();
    void CopyConverted(unsigned long window, _XGC* gc, const vn::gdi::Surface& surface, const vn::gdi::RECT& r);

    _XDisplay* display_;
    int screen_;
    bool direct_ = false;  // words go to the display as they are
    bool shared_ = false;
    struct Segment;
    Segment* segment_ = nullptr;
    std::vector<std::uint32_t> buffer_;
};

}  // namespace vn::x11
