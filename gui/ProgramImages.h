#pragma once
// The panel framework's own program resources, drawn here and registered
// with the window layer by number: the small icon 139 that a module's
// caption shows while the module is disabled, and the 14 x 16 bitmap 182
// that an image face without its picture shows. GUI thread only.

#include <cstdint>
#include <vector>

inline constexpr unsigned kDisabledModuleIcon = 139;
inline constexpr unsigned kSecondStateIcon = 141;  // never registered: it draws nothing
inline constexpr unsigned kImagePlaceholderBitmap = 182;
inline constexpr int kImagePlaceholderWidth = 14;
inline constexpr int kImagePlaceholderHeight = 16;

// Registers both; harmless when called again.
void RegisterPanelResources();

// The files as registered: an icon file (one 16 x 16 entry of 32 bits with
// its mask) and a 24-bit BMP file.
std::vector<std::uint8_t> DisabledModuleIconFile();
std::vector<std::uint8_t> ImagePlaceholderBitmapFile();
