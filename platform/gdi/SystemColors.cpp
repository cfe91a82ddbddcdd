#include "platform/gdi/SystemColors.h"

#include <array>
#include <memory>

#include "platform/gdi/GdiObjects.h"

namespace vn::gdi {
namespace {

constexpr std::array<COLORREF, kSystemColorCount> kColors = {
    RGB(200, 200, 200),  // scroll bar
    RGB(0, 0, 0),        // background
    RGB(153, 180, 209),  // active caption
    RGB(191, 205, 219),  // inactive caption
    RGB(240, 240, 240),  // menu
    RGB(255, 255, 255),  // window
    RGB(100, 100, 100),  // window frame
    RGB(0, 0, 0),        // menu text
    RGB(0, 0, 0),        // window text
    RGB(0, 0, 0),        // caption text
    RGB(180, 180, 180),  // active border
    RGB(244, 247, 252),  // inactive border
    RGB(171, 171, 171),  // application workspace
    RGB(51, 153, 255),   // highlight
    RGB(255, 255, 255),  // highlight text
    RGB(240, 240, 240),  // button face
    RGB(160, 160, 160),  // button shadow
    RGB(109, 109, 109),  // grey text
    RGB(0, 0, 0),        // button text
    RGB(67, 78, 84),     // inactive caption text
    RGB(255, 255, 255),  // button highlight
    RGB(105, 105, 105),  // 3-D dark shadow
    RGB(227, 227, 227),  // 3-D light
    RGB(0, 0, 0),        // tool-tip text
    RGB(255, 255, 225),  // tool-tip background
    RGB(0, 0, 0),        // (unused index 25)
    RGB(0, 102, 204),    // hot light
    RGB(185, 209, 234),  // gradient active caption
    RGB(215, 228, 242),  // gradient inactive caption
    RGB(51, 153, 255),   // menu highlight
    RGB(240, 240, 240),  // menu bar
};

}  // namespace

COLORREF GetSysColor(int index) noexcept
{
    if (index < 0 || index >= kSystemColorCount) return 0;
    return kColors[static_cast<std::size_t>(index)];
}

HBRUSH GetSysColorBrush(int index) noexcept
{
    if (index < 0 || index >= kSystemColorCount) return nullptr;
    static std::array<HBRUSH, kSystemColorCount> brushes = [] {
        std::array<HBRUSH, kSystemColorCount> made{};
        for (int i = 0; i < kSystemColorCount; ++i) {
            auto brush = std::make_shared<detail::BrushObject>();
            brush->color = kColors[static_cast<std::size_t>(i)];
            brush->pixel = ColorToPixel(brush->color);
            brush->stock = true;
            made[static_cast<std::size_t>(i)] = detail::Register<HBRUSH>(brush);
        }
        return made;
    }();
    return brushes[static_cast<std::size_t>(index)];
}

}  // namespace vn::gdi
